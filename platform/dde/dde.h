#pragma once
// Dynamic data exchange between processes of the same user.
//
// A server registers a service name; clients connect to a service and topic
// and send execute transactions (a text), which the server's callback answers
// with DDE_FACK, DDE_FBUSY or 0 (not processed). Each registered service is a
// Unix domain socket in a per-user folder ($XDG_RUNTIME_DIR/z5dde, or without
// a runtime folder z5dde in the user's cache folder, $XDG_CACHE_HOME or
// ~/.cache), which must be a folder of the user with mode 0700; the server
// checks every peer's user id and accepts only its own user.
//
// The server's callback runs on the GUI thread from the window system's
// message loop (the sockets are its input sources), so a callback that pumps
// messages can be entered again by another transaction; the callback decides
// how to answer it. Clients wait for their answers on the socket itself.
//
// No client can stall the server or the other clients: answers queue per
// connection and leave as the client reads them, and a client that lets more
// than 64 KiB of answers pile up while it still sends is dropped (one that
// has shut its sending side gets every answer as it reads: its frames are
// handled as their answers leave); a connection that sends nothing (or, once
// it has shut its sending side, reads nothing) for a minute is closed; out of descriptors, a service stops accepting for a
// moment instead of being woken for the same connection again and again.
// The service and topic names of refused connects are not kept.
//
// Execute data is at most kMaxExecuteBytes; anything larger is refused.
#include <cstdint>
#include <string>

namespace plat {

struct HSZ__;
using HSZ = HSZ__*; // a string handle: equal strings (without case) give equal handles
struct HCONV__;
using HCONV = HCONV__*;
struct HDDEDATA__;
using HDDEDATA = HDDEDATA__*; // a data block, or a plain result value cast to a handle

using PFNCALLBACK = HDDEDATA (*)(unsigned type, unsigned format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, uintptr_t data1, uintptr_t data2);

// Transaction types.
enum : unsigned {
    XTYP_CONNECT = 0x1062,
    XTYP_WILDCONNECT = 0x20E2,
    XTYP_EXECUTE = 0x4050,
    XTYP_DISCONNECT = 0x80C2,
    XTYP_CONNECT_CONFIRM = 0x8072,
};
// Answers of an execute transaction.
enum : uint32_t { DDE_FACK = 0x8000, DDE_FBUSY = 0x4000, DDE_FNOTPROCESSED = 0 };
// Initialisation flags.
enum : uint32_t {
    APPCMD_CLIENTONLY = 0x00000010,
    APPCMD_FILTERINITS = 0x00000020,
    CBF_FAIL_SELFCONNECTIONS = 0x00001000,
    CBF_FAIL_ADVISES = 0x00004000,
    CBF_FAIL_POKES = 0x00010000,
    CBF_FAIL_REQUESTS = 0x00020000,
    CBF_SKIP_ALLNOTIFICATIONS = 0x003C0000,
};
enum : unsigned { DNS_REGISTER = 1, DNS_UNREGISTER = 2 };
enum : int { CP_WINANSI = 1004 };
inline constexpr uint32_t TIMEOUT_ASYNC = 0xFFFFFFFF;
// Errors (DdeGetLastError, DdeInitialize).
enum : unsigned {
    DMLERR_NO_ERROR = 0,
    DMLERR_DLL_USAGE = 0x4004,
    DMLERR_EXECACKTIMEOUT = 0x4005,
    DMLERR_INVALIDPARAMETER = 0x4006,
    DMLERR_NO_CONV_ESTABLISHED = 0x400A,
    DMLERR_SYS_ERROR = 0x400F,
};

inline constexpr uint32_t kMaxExecuteBytes = 64 * 1024;

unsigned DdeInitialize(uint32_t* instance, PFNCALLBACK callback, uint32_t flags, uint32_t reserved = 0);
bool DdeUninitialize(uint32_t instance);
unsigned DdeGetLastError(uint32_t instance);

HSZ DdeCreateStringHandle(uint32_t instance, const char* text, int codePage);
bool DdeFreeStringHandle(uint32_t instance, HSZ handle);
// Copies the text (at most size - 1 characters); its length.
uint32_t DdeQueryString(uint32_t instance, HSZ handle, char* buffer, uint32_t size, int codePage);

// Registers (DNS_REGISTER) or unregisters a service; with DNS_UNREGISTER and a
// null service, every service of the instance. Non-null (1) on success. A
// service is claimed at once as the registration starts: of servers that
// register it at the same moment exactly one gets it, and the others fail.
HDDEDATA DdeNameService(uint32_t instance, HSZ service, HSZ reserved, unsigned command);

// Whether a server of this user holds the service now (whatever process it
// is, this one included); nothing is sent to it.
bool DdeServiceRunning(const char* service);

// Claims a service for this process ahead of registering it, which then
// takes the claim: of processes that claim it at the same moment exactly one
// gets it. True when this process holds it (claimed now or before, or
// registered). The claim goes when the service is unregistered, or with the
// process.
bool DdeClaimService(const char* service);
// Whether a process of this user has claimed the service (this one
// included), whether or not it serves it yet.
bool DdeServiceClaimed(const char* service);

// Connects to a service and topic; null when there is no such server, it
// refuses, or it does not answer. A service of the calling process itself is
// refused (its answers would come from the loop the caller is blocking).
HCONV DdeConnect(uint32_t instance, HSZ service, HSZ topic, const void* context);
bool DdeDisconnect(HCONV conversation);

// Sends a transaction. For XTYP_EXECUTE the data is the command text (its
// terminating zero included, as the sender counts it). Synchronous (timeout in
// milliseconds): non-null when acknowledged (DDE_FACK), with the answer's flags
// in *result. TIMEOUT_ASYNC: sends, and returns a transaction id (non-null)
// that DdeAbandonTransaction forgets.
HDDEDATA DdeClientTransaction(const void* data, uint32_t length, HCONV conversation, HSZ item,
                              unsigned format, unsigned type, uint32_t timeout, uint32_t* result);
bool DdeAbandonTransaction(uint32_t instance, HCONV conversation, uint32_t transaction);

// The bytes of a data block handed to a callback (valid during the callback):
// the size when buffer is null, else the bytes copied.
uint32_t DdeGetData(HDDEDATA data, void* buffer, uint32_t size, uint32_t offset);

// The folder of the service sockets ("" when it is missing or unsafe and
// cannot be made safe).
std::string DdeServiceFolder();

} // namespace plat
