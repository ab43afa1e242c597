#pragma once
// One move-only owner for every kind of Windows resource. Each kind is a small traits struct
// naming its handle type, its "no resource" value and how it is given back; a kind whose calls
// have more than one way of saying "none" also says which values hold a resource (Holds).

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
  explicit operator bool() const noexcept { return Holds(value_); }

  // Gives up ownership without closing: the caller now owns what it returns.
  [[nodiscard]] Type release() noexcept { return std::exchange(value_, Traits::Invalid()); }

  // Closes what is held, if anything, and holds Value. The caller's last error is kept: an
  // owner often closes on its way out between a failing call and the GetLastError() that
  // reports it.
  void reset(Type value = Traits::Invalid()) noexcept {
    Type old = std::exchange(value_, value);
    if (!Holds(old)) return;
    DWORD error = ::GetLastError();
    Traits::Close(old);
    ::SetLastError(error);
  }

  // For out-parameters of creating calls: closes what is held and hands out the slot.
  Type* receive() noexcept {
    reset();
    return &value_;
  }

 private:
  static bool Holds(Type value) noexcept {
    if constexpr (requires { Traits::Holds(value); }) {
      return Traits::Holds(value);
    } else {
      return value != Traits::Invalid();
    }
  }

  Type value_ = Traits::Invalid();
};

// Kernel handles, closed with CloseHandle. Their calls say "no handle" in two ways: null
// (CreateEvent, CreateProcess's handles, OpenProcessToken, _beginthreadex) or
// INVALID_HANDLE_VALUE (CreateFile). Neither is ever a handle to close, so both owners below
// take either as none, and one picked for the other kind of call still reads as empty after a
// failure. What the type decides is the value an empty owner hands out, for calls that take
// "no handle" in their own convention.
struct KernelHandleTraits {
  using Type = HANDLE;
  static bool Holds(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct HandleTraits : KernelHandleTraits {  // processes, threads, events, tokens
  static Type Invalid() { return nullptr; }
};

struct FileHandleTraits : KernelHandleTraits {  // files and folders opened with CreateFile
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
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
