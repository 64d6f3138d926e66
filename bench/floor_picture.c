/* The floor bench_picture measures `qmotool render` and `qmotool thumbnail` against:
 * what any program pays for a picture without a window. A surfaceless EGL context
 * with desktop GL, a framebuffer object of SIZE x SIZE with colour and depth, one
 * clear, the pixels read back and written as a PNG (zlib at its default level).
 *   floor_picture SIZE OUTPUT.png */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <zlib.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Main makes a context current, clears a framebuffer object and reads it into a heap buffer, which
   WritePng compresses and writes out through Chunk. With no surface there is no default
   framebuffer, so the object must stay bound from the clear until the pixels are read. The PNG
   helpers return 0 on failure, which main turns into exit status 1; bad arguments give 2. Put32
   stores the high byte first whatever the host's byte order, so 13 becomes 0, 0, 0, 13. */
static void Put32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

/* Returns 1 only if every write was complete. With n at 0, data is never touched and may be NULL,
   as for IEND. */
static int Chunk(FILE* f, const char* type, const unsigned char* data, uint32_t n) {
    unsigned char head[8], tail[4];
    Put32(head, n);
    memcpy(head + 4, type, 4);
    /* The checksum covers the type and the data but not the length, so it starts at head + 4 and
       is carried on over data. */
    uLong crc = crc32(0, head + 4, 4);
    if (n) crc = crc32(crc, data, n);
    Put32(tail, (uint32_t)crc);
    return fwrite(head, 1, 8, f) == 8 && (n == 0 || fwrite(data, 1, n, f) == n) && fwrite(tail, 1, 4, f) == 4;
}

/* RGBA rows, the first row first. */
static int WritePng(const char* path, const unsigned char* rgba, int w, int h) {
    /* Each row gains one leading filter byte: at 2 x 2, row is 8 and raw is 18. */
    const size_t row = (size_t)w * 4, raw = (row + 1) * (size_t)h;
    unsigned char* filtered = malloc(raw);
    /* The worst-case size goes in as the capacity of z; compress2 replaces it with the real
       length, which IDAT then uses. */
    uLongf packed = compressBound(raw);
    unsigned char* z = malloc(packed);
    if (!filtered || !z) return 0;
    for (int y = 0; y < h; ++y) {
        filtered[(row + 1) * (size_t)y] = 0; /* no filter */
        memcpy(filtered + (row + 1) * (size_t)y + 1, rgba + row * (size_t)y, row);
    }
    int ok = compress2(z, &packed, filtered, raw, Z_DEFAULT_COMPRESSION) == Z_OK;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char ihdr[13];
    Put32(ihdr, (uint32_t)w);
    Put32(ihdr + 4, (uint32_t)h);
    ihdr[8] = 8;  /* bits per channel */
    ihdr[9] = 6;  /* RGBA */
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    /* Opened only once compression has succeeded, so a failure there leaves an existing file
       untouched. */
    FILE* f = ok ? fopen(path, "wb") : NULL;
    ok = f && fwrite(signature, 1, 8, f) == 8 && Chunk(f, "IHDR", ihdr, 13) && Chunk(f, "IDAT", z, (uint32_t)packed) &&
         Chunk(f, "IEND", NULL, 0);
    /* fclose flushes what is still buffered, so a write error may only show here. */
    if (f && fclose(f) != 0) ok = 0;
    free(filtered);
    free(z);
    return ok;
}

int main(int argc, char** argv) {
    /* A wrong argument count or text that is no number gives 0, which the range check rejects too. */
    const int size = argc == 3 ? atoi(argv[1]) : 0;
    if (size < 1 || size > 4096) {
        fprintf(stderr, "usage: floor_picture SIZE OUTPUT.png\n");
        return 2;
    }
    PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay d = getDisplay ? getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL) : EGL_NO_DISPLAY;
    EGLint major, minor;
    /* The API is bound before the context is created, because EGL's default is OpenGL ES. */
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) {
        fprintf(stderr, "floor_picture: no surfaceless EGL display\n");
        return 1;
    }
    const EGLint compat[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    /* No config is given, as no surface will ever have to match one. */
    EGLContext c = eglCreateContext(d, (EGLConfig)0, EGL_NO_CONTEXT, compat);
    if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
        fprintf(stderr, "floor_picture: no GL context\n");
        return 1;
    }
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = (PFNGLGENFRAMEBUFFERSPROC)eglGetProcAddress("glGenFramebuffers");
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC)eglGetProcAddress("glBindFramebuffer");
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = (PFNGLGENRENDERBUFFERSPROC)eglGetProcAddress("glGenRenderbuffers");
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = (PFNGLBINDRENDERBUFFERPROC)eglGetProcAddress("glBindRenderbuffer");
    PFNGLRENDERBUFFERSTORAGEPROC storage = (PFNGLRENDERBUFFERSTORAGEPROC)eglGetProcAddress("glRenderbufferStorage");
    PFNGLFRAMEBUFFERRENDERBUFFERPROC attach =
        (PFNGLFRAMEBUFFERRENDERBUFFERPROC)eglGetProcAddress("glFramebufferRenderbuffer");
    GLuint fbo, rb[2];
    genFramebuffers(1, &fbo);
    bindFramebuffer(GL_FRAMEBUFFER, fbo);
    genRenderbuffers(2, rb);
    bindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    storage(GL_RENDERBUFFER, GL_RGBA8, size, size);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    bindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32, size, size);
    attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    unsigned char* px = malloc((size_t)size * (size_t)size * 4);
    if (!px) return 1;
    /* Waits for the clear to finish. Four-byte pixels keep rows aligned without padding, so size *
       size * 4 bytes suffice. */
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px);
    if (!WritePng(argv[2], px, size, size)) {
        fprintf(stderr, "floor_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    free(px);
    /* Released first, since EGL puts off destroying a context that is still current. */
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(d, c);
    eglTerminate(d);
    return 0;
}
