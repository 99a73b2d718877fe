#pragma once
// The catalogs the fixtures hold, written by the project's own writer.
#include <cstdint>
#include <string>
#include <vector>

namespace streamtest {

// A new catalog with root number 1, closed at once.
void writeNewCatalog(const std::string& path);
// Root number 1 with nested directories, named and numbered entries and a
// stream of 10,000 bytes, written at the given version (0: the default).
void writeSampleCatalog(const std::string& path, uint32_t version = 0);
// The 10,000 bytes of the sample's big stream.
std::vector<char> sampleStreamBytes();

} // namespace streamtest
