#pragma once
// Stored file names that survive moving documents together.
//
// A name is written relative to the folder of the document being written
// (OpSmartFileName::mainFileName) or, without one, through a named base folder,
// followed by the full name it had. When read it is resolved against the
// document being read and, if the file is not there, looked for in the places
// named by the digits of its search order:
//   1 the name resolved from the stored relative name
//   2 the stored full name
//   3 the program's folder, 4 the current folder, 5 the system folder,
//   6 the libraries folder (each with the file part of the name)
//   9 the current folder and the PATH
// Every caller uses "2134569". Stream forms: current, two texts (the relative
// or based name, then the full name); old, one text (the full name).
//
// Names are UTF-8 inside the program; the stream holds them in the system's
// code page. A name with characters the page lacks (or bytes that are no
// UTF-8) is stored with '?' in their place and noted: TakeUnkeptNames tells
// the writer which names it could not keep.
#include <string>
#include <vector>

class reader;
class writer;

class OpSmartFileName {
public:
    // The search order every caller uses.
    static constexpr char kSearchOrder[] = "2134569";

    OpSmartFileName(const char* searchOrder, bool checkOnRead);
    // A known full name, final (no search): writers use it.
    explicit OpSmartFileName(const std::string& name);
    OpSmartFileName(const OpSmartFileName&) = default;
    OpSmartFileName& operator=(const OpSmartFileName&) = default;
    virtual ~OpSmartFileName() = default;

    void SetSmartFileName(const char* name, bool searched);
    void SetSmartFileName(const std::string& name, bool searched);
    // The name, searched for first when that has not happened yet.
    const std::string& GetStringFileName();
    const char* GetSmartFileName() { return GetStringFileName().c_str(); }
    // Runs the search; true when a file was found.
    bool CheckSmartFileName();

    static void SetMainFileName(const char* name);
    static const char* GetMainFileName();
    // The names written since the last call that the stream's code page
    // could not hold, each once, in the order met; the list is emptied.
    static std::vector<std::string> TakeUnkeptNames();
    // A file name as a stream holds it (noting it when the page cannot hold
    // it), and back: every stored file name passes these.
    static std::string StoredText(const std::string& name);
    static std::string FromStoredText(const std::string& text);
    // The base folder and the alias that stands for it in stored names.
    static std::string& BaseDirName();
    static std::string& BaseDirAlias();

    // Read the current (or the old) form with a temporary name of that order
    // and flag; the result is held in a library-wide string overwritten by the
    // next call of the same function.
    static const std::string& GetReadAndCheckedStringFileName(reader& in, const char* searchOrder,
                                                              bool checkOnRead);
    static const std::string& GetReadAndCheckedOldStringFileName(reader& in, const char* searchOrder,
                                                                 bool checkOnRead);
    static const char* GetReadAndCheckedFileName(reader& in, const char* searchOrder, bool checkOnRead);
    static const char* GetReadAndCheckedOldFileName(reader& in, const char* searchOrder, bool checkOnRead);

    friend reader& operator>>(reader& in, OpSmartFileName& name);
    friend writer& operator<<(writer& out, const OpSmartFileName& name);

    bool checkOnRead = false;
    bool searched = false;
    std::string searchOrder;
    std::string relativeName;
    std::string storedName;
    std::string fileName;
};

// A file name, and the name of a fragment inside it when the file is a
// fragment library (empty for a fragment file).
class MdFileOrLibFragmentName : public OpSmartFileName {
public:
    MdFileOrLibFragmentName();
    MdFileOrLibFragmentName(const std::string& fileName, const char* fragmentName);
    MdFileOrLibFragmentName(const MdFileOrLibFragmentName&) = default;
    MdFileOrLibFragmentName& operator=(const MdFileOrLibFragmentName&) = default;

    void SetFileName(const std::string& fileName, const char* fragmentName);
    const std::string& GetFileName() { return GetStringFileName(); }
    bool IsEqualFileName(const std::string& name);
    bool operator==(MdFileOrLibFragmentName& other);
    // "file|fragment", or the file alone.
    void GetFullName(std::string& out);

    friend reader& operator>>(reader& in, MdFileOrLibFragmentName& name);
    friend writer& operator<<(writer& out, const MdFileOrLibFragmentName& name);

    std::string fragmentName;
};
