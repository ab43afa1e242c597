#pragma once
// One move-only owner for every kind of Windows resource. Each kind is a small traits struct
// naming its handle type, its "no resource" value and how it is given back.

#include <windows.h>

#include <utility>

namespace winlib {

template <typename Traits>
class Owner {
 public:
  using Type = typename Traits::Type;

  Owner() noexcept = default;
  explicit Owner(Type value) noexcept : value_(value) {}
  ~Owner() { reset(); }

  Owner(Owner&& other) noexcept : value_(other.release()) {}
  Owner& operator=(Owner&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  Type get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Traits::Invalid(); }

  // Gives up ownership without closing.
  Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }

  void reset(Type value = Traits::Invalid()) noexcept {
    Type old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

  // For out-parameters of creating calls: closes what is held and hands out the slot.
  Type* receive() noexcept {
    reset();
    return &value_;
  }

 private:
  Type value_ = Traits::Invalid();
};

struct HandleTraits {  // processes, threads, events: "no handle" is null
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct FileHandleTraits {  // CreateFile's "no handle" is INVALID_HANDLE_VALUE
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct FindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::FindClose(h); }
};

struct RegKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type key) {
    // The predefined roots (HKEY_CLASSES_ROOT .. HKEY_CURRENT_USER_LOCAL_SETTINGS) are not
    // ours to close.
    auto value = reinterpret_cast<ULONG_PTR>(key);
    if (value >= 0x80000000UL && value <= 0x80000007UL) return;
    ::RegCloseKey(key);
  }
};

struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static void Close(Type module) { ::FreeLibrary(module); }
};

struct GdiObjectTraits {
  using Type = HGDIOBJ;
  static Type Invalid() { return nullptr; }
  static void Close(Type object) { ::DeleteObject(object); }
};

// A device context of the whole screen, from GetDC(nullptr).
struct ScreenDcTraits {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static void Close(Type dc) { ::ReleaseDC(nullptr, dc); }
};

// A device context made by CreateCompatibleDC.
struct MemoryDcTraits {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static void Close(Type dc) { ::DeleteDC(dc); }
};

using Handle = Owner<HandleTraits>;
using FileHandle = Owner<FileHandleTraits>;
using FindHandle = Owner<FindHandleTraits>;
using RegKey = Owner<RegKeyTraits>;
using Module = Owner<ModuleTraits>;
using GdiObject = Owner<GdiObjectTraits>;
using ScreenDc = Owner<ScreenDcTraits>;
using MemoryDc = Owner<MemoryDcTraits>;

}  // namespace winlib
