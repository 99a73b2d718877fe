#pragma once
// Structured storage: streams of an OLE2 compound file.
//
// The system stores a memory image in a stream of its container's storage and
// reads it back from there. OleStorage is such a compound file (one that other
// programs can open), TOcStream one stream in it. A storage is either created
// for writing streams or opened for reading them; a stream keeps its storage
// alive. Read and Write return S_OK or a negative code, as the stream calls of
// the desktop platform do.
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT STG_E_FILENOTFOUND = HRESULT(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = HRESULT(0x80030005);
constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001D);
constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001E);

inline bool Failed(HRESULT hr) { return hr < 0; }

class TOcStream;

class OleStorage : public std::enable_shared_from_this<OleStorage> {
public:
    // A new compound file at a system name (replacing a file of that name),
    // for writing streams; null when it cannot be created.
    static std::shared_ptr<OleStorage> Create(const std::string& name);
    // An existing compound file, for reading streams; null when it cannot be
    // opened or is not a compound file.
    static std::shared_ptr<OleStorage> Open(const std::string& name);
    ~OleStorage();
    OleStorage(const OleStorage&) = delete;
    OleStorage& operator=(const OleStorage&) = delete;

    bool IsWritable() const;
    // A new stream of a created storage; null on a read storage or failure.
    std::unique_ptr<TOcStream> CreateStream(const std::string& name);
    // A stream of an opened storage; null when there is none of that name.
    std::unique_ptr<TOcStream> OpenStream(const std::string& name);
    // Writes out a created storage; its streams must be closed first. Also
    // done when the last reference goes. False when writing failed.
    bool Commit();

    struct Impl;

private:
    explicit OleStorage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class TOcStream {
public:
    ~TOcStream();
    TOcStream(const TOcStream&) = delete;
    TOcStream& operator=(const TOcStream&) = delete;

    // Reads up to n bytes; done = the bytes read (fewer at the end of the
    // stream, still S_OK). STG_E_READFAULT on a stream made for writing.
    HRESULT Read(void* data, unsigned long n, unsigned long* done);
    // Writes n bytes; STG_E_WRITEFAULT on failure or a stream made for
    // reading.
    HRESULT Write(const void* data, unsigned long n, unsigned long* done);
    // Closes the stream (a written one is complete in its storage).
    HRESULT Close();
    // Bytes left to read (0 for a stream made for writing or closed).
    uint64_t Remaining() const;

    struct Impl;

private:
    friend class OleStorage;
    explicit TOcStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
