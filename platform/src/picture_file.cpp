/*
 * Decodes picture files into GDI bitmaps through the flat GDI+ calls, which are found by name in
 * gdiplus.dll loaded from the system folder. The constructor starts GDI+ and keeps the token, and
 * the destructor passes that token to the shutdown call. Load first checks Ready() and turns every
 * failure, including a missing export, into an empty UniqueGdiObject instead of an exception.
 */
#include "vantrel/platform/picture_file.h"

#include "vantrel/platform/ansi_text.h"
#include "vantrel/platform/system_library.h"

namespace vantrel::platform {

namespace {

// The flat GDI+ interface, declared here with opaque types: only these five calls are used.
struct StartupInput {
  // Only the version field is set to 1. The other fields keep their defaults, which leave the GDI+
  // background thread and external codecs enabled.
  UINT32 version = 1;
  void* debugCallback = nullptr;
  BOOL suppressBackgroundThread = FALSE;
  BOOL suppressExternalCodecs = FALSE;
};
using StartupFn = int(WINAPI*)(ULONG_PTR* token, const StartupInput* input, void* output);
using ShutdownFn = void(WINAPI*)(ULONG_PTR token);
using CreateBitmapFromFileFn = int(WINAPI*)(const WCHAR* file, void** bitmap);
using CreateHbitmapFn = int(WINAPI*)(void* bitmap, HBITMAP* result, DWORD background);
using DisposeImageFn = int(WINAPI*)(void* image);

}  // namespace

PictureDecoder::PictureDecoder()
    : codecs_(LoadSystemLibrary("windowscodecs.dll")), library_(LoadSystemLibrary("gdiplus.dll")) {
  if (!library_) return;
  const auto startup = GetProc<StartupFn>(library_.get(), "GdiplusStartup");
  StartupInput input;
  ULONG_PTR token = 0;
  // A status of 0 means success, and only then is the token stored. After a failed start, token_
  // stays 0 and the destructor skips the shutdown.
  if (startup != nullptr && startup(&token, &input, nullptr) == 0) token_ = token;
}

PictureDecoder::~PictureDecoder() {
  if (token_ != 0) {
    if (const auto shutdown = GetProc<ShutdownFn>(library_.get(), "GdiplusShutdown")) shutdown(token_);
  }
}

UniqueGdiObject PictureDecoder::Load(const std::string& path, DWORD background) const noexcept {
  if (!Ready()) return UniqueGdiObject();
  try {
    // The exports are looked up again on every call rather than stored.
    const auto create = GetProc<CreateBitmapFromFileFn>(library_.get(), "GdipCreateBitmapFromFile");
    const auto toHbitmap = GetProc<CreateHbitmapFn>(library_.get(), "GdipCreateHBITMAPFromBitmap");
    const auto dispose = GetProc<DisposeImageFn>(library_.get(), "GdipDisposeImage");
    if (create == nullptr || toHbitmap == nullptr || dispose == nullptr) return UniqueGdiObject();
    const std::wstring widePath = WideFromAnsi(path);
    void* bitmap = nullptr;
    // The path is passed to GDI+ as UTF-16. An empty result from WideFromAnsi is treated as a
    // failed conversion.
    if (widePath.empty() || create(widePath.c_str(), &bitmap) != 0 || bitmap == nullptr) return UniqueGdiObject();
    HBITMAP result = nullptr;
    const int status = toHbitmap(bitmap, &result, background);
    // The GDI+ bitmap is disposed whether or not the conversion worked. The HBITMAP it produced is
    // a separate object, owned by the returned UniqueGdiObject.
    dispose(bitmap);
    return UniqueGdiObject(status == 0 ? result : nullptr);
  } catch (...) {
    return UniqueGdiObject();
  }
}

}  // namespace vantrel::platform
