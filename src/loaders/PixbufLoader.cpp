// The gdk-pixbuf 2 loader module for ".gct" textures (libpixbufloader-gct.so): a
// pixbuf of the image's size with the rows `qmotool texture` writes. Only fill_info and
// fill_vtable leave the module (version script); every entry point catches everything.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "loaders/GctLoad.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

using qmo::GctImage;

// The literal form takes the message as it is, so a percent sign in it is not read as a format.
// GLib copies the text, and a null `error` is ignored.
void SetError(GError** error, int code, const std::string& message) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message.c_str());
}

// The pixbuf for a decoded image, or null with the error set.
GdkPixbuf* MakePixbuf(const GctImage& image, GError** error) {
    // Three bytes a pixel, without alpha. The caller owns the one reference made here.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height);
    if (!pixbuf) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Out of memory");
        return nullptr;
    }
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    // Rows are copied one at a time because gdk-pixbuf may pad them: at width 5, 15 bytes of RGB
    // can take up 16.
    const size_t outStride = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(out + static_cast<size_t>(y) * outStride, image.Row(y), image.RowBytes());
    return pixbuf;
}

// Decodes the whole file's bytes; false with the error set.
bool Decode(const std::vector<uint8_t>& bytes, GctImage& image, GError** error) {
    std::string reason;
    if (qmo::loaders::LoadGct(bytes.data(), bytes.size(), image, reason)) return true;
    // Every refusal gets this one code, whatever its cause; the text alone tells them apart.
    SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, reason);
    return false;
}

// The whole-file entry point: buffers the stream, decodes it and returns a pixbuf the host owns.
// The stream stays open, since it belongs to the host.
GdkPixbuf* Load(FILE* f, GError** error) {
    try {
        std::vector<uint8_t> bytes;
        uint8_t buf[65536];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            // Tested before the insert, so the buffer never passes the cap; a file of exactly the
            // cap is still accepted.
            if (bytes.size() + n > qmo::loaders::kMaxGctFileBytes) {
                SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, qmo::loaders::FileTooLargeMessage());
                return nullptr;
            }
            bytes.insert(bytes.end(), buf, buf + n);
        }
        // fread returns 0 both at the end and on an error, so only this test keeps a broken read
        // from being decoded as a complete file.
        if (std::ferror(f)) {
            SetError(error, GDK_PIXBUF_ERROR_FAILED, "Cannot read the file");
            return nullptr;
        }
        GctImage image;
        if (!Decode(bytes, image, error)) return nullptr;
        return MakePixbuf(image, error);
    } catch (...) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Out of memory");
        return nullptr;
    }
}

// Incremental loading buffers the file and decodes it at the end: a block cannot be
// decoded before its last byte is in, and a file holds at most one small image.
struct Context {
    // The host's callbacks and their argument, kept from BeginLoad until StopLoad calls them.
    GdkPixbufModuleSizeFunc sizeFunc;
    GdkPixbufModulePreparedFunc preparedFunc;
    GdkPixbufModuleUpdatedFunc updatedFunc;
    gpointer userData;
    std::vector<uint8_t> bytes;
};

// The returned pointer is the host's handle for the later calls, and StopLoad frees it. The
// nothrow form matters because there is no try block here to stop an exception.
gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error) {
    auto* context = new (std::nothrow) Context {sizeFunc, preparedFunc, updatedFunc, userData, {}};
    if (!context) SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Out of memory");
    return context;
}

// Only appends. On failure the context stays allocated, because StopLoad alone deletes it.
gboolean LoadIncrement(gpointer data, const guchar* buf, guint size, GError** error) {
    auto* context = static_cast<Context*>(data);
    // The buffer never exceeds the cap, so this subtraction cannot wrap below zero.
    if (size > qmo::loaders::kMaxGctFileBytes - context->bytes.size()) {
        SetError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, qmo::loaders::FileTooLargeMessage());
        return FALSE;
    }
    try {
        context->bytes.insert(context->bytes.end(), buf, buf + size);
    } catch (...) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Out of memory");
        return FALSE;
    }
    return TRUE;
}

// Decodes what was buffered, reports to the host and deletes the context on success and failure
// alike, so the handle is dead afterwards.
gboolean StopLoad(gpointer data, GError** error) {
    auto* context = static_cast<Context*>(data);
    gboolean ok = FALSE;
    try {
        GctImage image;
        if (Decode(context->bytes, image, error)) {
            // Copies, because the host may write through the pointers. Only a zero is acted on;
            // the pixbuf keeps the image's own size.
            int width = image.width, height = image.height;
            if (context->sizeFunc) context->sizeFunc(&width, &height, context->userData);
            if (width == 0 || height == 0) {
                ok = TRUE;  // the host asked for the size only
            } else if (GdkPixbuf* pixbuf = MakePixbuf(image, error)) {
                // The host must learn of the pixbuf before it hears of updates to it. The pixels
                // are already complete, so a single update covers the whole image.
                if (context->preparedFunc) context->preparedFunc(pixbuf, nullptr, context->userData);
                if (context->updatedFunc)
                    context->updatedFunc(pixbuf, 0, 0, image.width, image.height, context->userData);
                // Drops the reference from MakePixbuf; a host that keeps the pixbuf has taken its
                // own during the prepared callback.
                g_object_unref(pixbuf);
                ok = TRUE;
            }
        }
    } catch (...) {
        SetError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Out of memory");
    }
    delete context;
    return ok;
}

}  // namespace

extern "C" {

// gdk-pixbuf looks this function up by name, hence the C linkage. `load` serves whole files, the
// other three work as a sequence.
G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
    module->load = Load;
    module->begin_load = BeginLoad;
    module->load_increment = LoadIncrement;
    module->stop_load = StopLoad;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
    // Static, because `info` keeps pointers to these arrays after the return. The null mask asks
    // for an exact match of all eight characters, 100 is the highest relevance, and the null
    // prefix ends the list.
    static GdkPixbufModulePattern signature[] = {
        {const_cast<gchar*>("CRGB____"), nullptr, 100},
        {nullptr, nullptr, 0},
    };
    static const gchar* mimeTypes[] = {"image/x-gct", nullptr};
    static const gchar* extensions[] = {"gct", nullptr};
    info->name = const_cast<gchar*>("gct");
    info->signature = signature;
    info->description = const_cast<gchar*>("Compressed game texture");
    info->mime_types = const_cast<gchar**>(mimeTypes);
    info->extensions = const_cast<gchar**>(extensions);
    // Loads share no state in this module: each works on locals or on its own Context.
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("Proprietary");
}

}  // extern "C"
