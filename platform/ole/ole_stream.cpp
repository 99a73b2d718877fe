/*
 * Reads and writes OLE2 compound files through libgsf. A storage works in one direction: Create
 * gives it an output for CreateStream, Open an input for OpenStream, and a call for the other
 * direction yields null or a fault code. Each stream shares ownership of its storage, so the
 * storage's destructor, which commits, runs only once its streams are gone. When writing, close
 * the streams first and then call Commit, which closes the compound file itself.
 */
#include "platform/ole/ole_stream.h"

#include <mutex>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/kernel/files.h"

namespace plat {

namespace {

// libgsf needs gsf_init before its other calls; call_once makes a second thread wait until the
// first has finished it.
void initGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Owning reference to a GObject.
template <class T>
struct GRef {
    T* p = nullptr;
    GRef() = default;
    explicit GRef(T* q) : p(q) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() {
        // g_object_unref rejects null, which the libgsf constructors return on failure.
        if (p) g_object_unref(p);
    }
    T* release() {
        T* q = p;
        p = nullptr;
        return q;
    }
};

} // namespace

struct OleStorage::Impl {
    // At most one of out and in is set, and out goes back to null in Commit.
    GsfOutfile* out = nullptr; // a storage being written
    GsfInfile* in = nullptr;   // a storage being read
    bool committed = false;
    bool ok = true;
};

struct TOcStream::Impl {
    std::shared_ptr<OleStorage> storage; // kept alive while the stream is open
    GsfOutput* out = nullptr;
    GsfInput* in = nullptr;
};

OleStorage::OleStorage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OleStorage::~OleStorage() {
    // Does nothing for a read storage or after an earlier Commit. The result is dropped here, so a
    // caller that must know of a write failure calls Commit itself.
    Commit();
    if (impl_->in) g_object_unref(impl_->in);
}

std::shared_ptr<OleStorage> OleStorage::Create(const std::string& name) {
    initGsf();
    GError* err = nullptr;
    GRef<GsfOutput> sink(gsf_output_stdio_new(HostPath(name).c_str(), &err));
    if (err) g_error_free(err);
    if (!sink.p) return nullptr;
    auto impl = std::make_unique<Impl>();
    // The outfile takes its own reference to the sink, so sink may drop its one on return.
    impl->out = gsf_outfile_msole_new(sink.p);
    if (!impl->out) return nullptr;
    return std::shared_ptr<OleStorage>(new OleStorage(std::move(impl)));
}

std::shared_ptr<OleStorage> OleStorage::Open(const std::string& name) {
    initGsf();
    std::string host;
    if (!ResolveHostPath(name, host)) return nullptr;
    GError* err = nullptr;
    GRef<GsfInput> source(gsf_input_stdio_new(host.c_str(), &err));
    if (err) {
        g_error_free(err);
        // GLib requires the error pointer to be null when it is passed to another call.
        err = nullptr;
    }
    if (!source.p) return nullptr;
    GsfInfile* infile = gsf_infile_msole_new(source.p, &err);
    if (err) g_error_free(err);
    if (!infile) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->in = infile;
    return std::shared_ptr<OleStorage>(new OleStorage(std::move(impl)));
}

bool OleStorage::IsWritable() const { return impl_->out && !impl_->committed; }

std::unique_ptr<TOcStream> OleStorage::CreateStream(const std::string& name) {
    if (!IsWritable()) return nullptr;
    // FALSE makes the child a stream rather than a directory.
    GsfOutput* child = gsf_outfile_new_child(impl_->out, name.c_str(), FALSE);
    if (!child) return nullptr;
    auto impl = std::make_unique<TOcStream::Impl>();
    impl->storage = shared_from_this();
    impl->out = child;
    return std::unique_ptr<TOcStream>(new TOcStream(std::move(impl)));
}

std::unique_ptr<TOcStream> OleStorage::OpenStream(const std::string& name) {
    if (!impl_->in) return nullptr;
    GsfInput* child = gsf_infile_child_by_name(impl_->in, name.c_str());
    if (!child) return nullptr;
    auto impl = std::make_unique<TOcStream::Impl>();
    impl->storage = shared_from_this();
    impl->in = child;
    return std::unique_ptr<TOcStream>(new TOcStream(std::move(impl)));
}

bool OleStorage::Commit() {
    if (!impl_->out || impl_->committed) return impl_->ok;
    // Set before closing, so a failed close is not tried again; later calls return the result kept
    // in ok.
    impl_->committed = true;
    GsfOutput* out = GSF_OUTPUT(impl_->out);
    impl_->ok = gsf_output_close(out) != FALSE;
    g_object_unref(out);
    impl_->out = nullptr;
    return impl_->ok;
}

TOcStream::TOcStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Close runs before the members are destroyed, so the child is closed before the last storage
// reference can go and commit.
TOcStream::~TOcStream() { Close(); }

uint64_t TOcStream::Remaining() const { return impl_->in ? uint64_t(gsf_input_remaining(impl_->in)) : 0; }

// A repeated call finds both pointers null and returns S_OK, so a write fault is reported only
// once.
HRESULT TOcStream::Close() {
    HRESULT hr = S_OK;
    if (impl_->out) {
        if (!gsf_output_close(impl_->out)) hr = STG_E_WRITEFAULT;
        g_object_unref(impl_->out);
        impl_->out = nullptr;
    }
    if (impl_->in) {
        g_object_unref(impl_->in);
        impl_->in = nullptr;
    }
    return hr;
}

HRESULT TOcStream::Read(void* data, unsigned long n, unsigned long* done) {
    if (done) *done = 0;
    if (!impl_->in) return STG_E_READFAULT;
    gsf_off_t left = gsf_input_remaining(impl_->in);
    // gsf_input_read fails when asked for more than is left, so the request is cut: with 10 bytes
    // left and n = 16, take is 10. At the end take is 0, and the result is S_OK with done = 0.
    unsigned long take = left < gsf_off_t(n) ? static_cast<unsigned long>(left) : n;
    if (take > 0 && !gsf_input_read(impl_->in, take, static_cast<guint8*>(data))) return STG_E_READFAULT;
    if (done) *done = take;
    return S_OK;
}

HRESULT TOcStream::Write(const void* data, unsigned long n, unsigned long* done) {
    if (done) *done = 0;
    if (!impl_->out) return STG_E_WRITEFAULT;
    if (n > 0 && !gsf_output_write(impl_->out, n, static_cast<const guint8*>(data))) return STG_E_WRITEFAULT;
    if (done) *done = n;
    return S_OK;
}

} // namespace plat
