#include "kitcheck/ProfileFile.h"

#include <cstdint>

#include "kit/ProfileLimits.h"
#include "kit/ValueList.h"
#include "kitcheck/AnsiText.h"
#include "pathtext/PathText.h"

namespace kitcheck {
namespace {

constexpr size_t kValueBuffer = kit::kProfileValueBuffer;
constexpr size_t kNameBlock = kit::kProfileNameBlock;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsProfileSpace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// The form in which names are looked up: SameProfileName is equality of these.
std::string ProfileFold(std::string_view name) { return pathtext::AsciiLowered(name); }

// A line's name in firstKey_: its section's number, then the folded name.
std::string KeyOf(size_t section, std::string_view name) {
  std::string key(reinterpret_cast<const char*>(&section), sizeof section);
  return key += ProfileFold(name);
}

// The profile functions keep names and values as zero-ended strings: a zero byte ends them.
std::string UpToZero(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// The file's text in the ANSI code page: a byte-order mark selects UTF-8 or UTF-16. A
// character that code page lacks becomes "?" (two for one beyond the 16-bit range, which
// UTF-16 holds as a pair).
std::string Decode(std::string_view bytes) {
  std::string out;
  auto put = [&](uint32_t codePoint) {
    if (codePoint > 0xFFFF) out += "??";
    else out += CodePointTo1252(codePoint);
  };
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    for (size_t i = 0; i < bytes.size();) {
      auto b = static_cast<unsigned char>(bytes[i]);
      int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
      if (extra < 0 || i + static_cast<size_t>(extra) >= bytes.size()) {
        put('?');
        ++i;
        continue;
      }
      uint32_t codePoint = extra == 0 ? b : b & (0x3Fu >> extra);
      bool valid = true;
      for (int k = 1; k <= extra; ++k) {
        auto c = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
        valid = valid && (c & 0xC0) == 0x80;
        codePoint = (codePoint << 6) | (c & 0x3F);
      }
      put(valid ? codePoint : '?');
      i += valid ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
  }
  bool little = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE";
  bool big = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF";
  if (little || big) {
    bytes.remove_prefix(2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
      auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
      put(static_cast<uint32_t>(hi) << 8 | lo);
    }
    return out;
  }
  return std::string(bytes);
}

// The value as the read hands it over: matching quotes around it removed, cut to `room`
// characters when `room` is given.
std::string CopyEntry(std::string_view value, std::optional<size_t> room) {
  bool quoted = value.size() >= 2 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0];
  if (quoted) value.remove_prefix(1);
  std::string out(room ? value.substr(0, *room - 1) : value);
  // The closing quote is dropped as the last character copied, so a value that fills the
  // buffer exactly loses its own last character instead.
  if (quoted && (!room || *room >= value.size()) && !out.empty()) out.pop_back();
  return out;
}

}  // namespace

ProfileFile ProfileFile::Parse(std::string_view bytes) {
  ProfileFile file;
  const std::string text = Decode(bytes);
  std::string_view rest = text;
  file.sections_.push_back(ProfileSection{});
  ProfileSection* current = &file.sections_.back();
  const ProfileKey* previous = nullptr;
  int lineNumber = 0;
  while (!rest.empty()) {
    size_t end = rest.find_first_of("\r\n");
    // "\r\n" ends one line and starts an empty one, which is skipped; counting them as one
    // keeps the line numbers an editor shows.
    if (end != std::string_view::npos && rest[end] == '\r' && end + 1 < rest.size() &&
        rest[end + 1] == '\n') {
      ++end;
    }
    std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
    rest.remove_prefix(line.size());
    ++lineNumber;
    line = Trim(line);
    if (line.empty()) continue;

    if (line.front() == '[') {
      size_t close = line.rfind(']');
      if (close != std::string_view::npos) {
        file.sections_.push_back(
            ProfileSection{UpToZero(Trim(line.substr(1, close - 1))), lineNumber, {}});
        current = &file.sections_.back();
        previous = nullptr;
        continue;
      }
    }
    ProfileKey key;
    key.line = lineNumber;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      key.name = UpToZero(line);
    } else {
      key.name = UpToZero(Trim(line.substr(0, equals)));
      key.value = UpToZero(Trim(line.substr(equals + 1)));
    }
    // Of several lines in a row with nothing before "=", only the first is kept.
    if (!key.name.empty() || previous == nullptr || !previous->name.empty()) {
      current->keys.push_back(std::move(key));
      previous = &current->keys.back();
    }
  }
  size_t lines = 0;
  for (const ProfileSection& section : file.sections_) lines += section.keys.size();
  file.firstSection_.reserve(file.sections_.size());
  file.firstKey_.reserve(lines);
  for (size_t s = 0; s < file.sections_.size(); ++s) {
    const ProfileSection& section = file.sections_[s];
    file.firstSection_.try_emplace(ProfileFold(section.name), s);
    for (size_t k = 0; k < section.keys.size(); ++k) {
      file.firstKey_.try_emplace(KeyOf(s, section.keys[k].name), k);
    }
  }
  return file;
}

const ProfileSection* ProfileFile::FindSection(std::string_view name) const {
  auto found = firstSection_.find(ProfileFold(Trim(name)));
  return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

const ProfileKey* ProfileFile::FindKey(std::string_view section, std::string_view key) const {
  const ProfileSection* found = FindSection(section);
  if (found == nullptr) return nullptr;
  auto line = firstKey_.find(KeyOf(static_cast<size_t>(found - sections_.data()), Trim(key)));
  return line == firstKey_.end() ? nullptr : &found->keys[line->second];
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key) const {
  const ProfileKey* found = FindKey(section, key);
  if (found == nullptr || !found->value) return {};
  return CopyEntry(*found->value, kValueBuffer);
}

std::optional<std::string> ProfileFile::FullValue(std::string_view section,
                                                  std::string_view key) const {
  const ProfileKey* found = FindKey(section, key);
  if (found == nullptr || !found->value) return std::nullopt;
  return CopyEntry(*found->value, std::nullopt);
}

std::vector<std::string> ProfileFile::Listed(std::string_view section, LeftOut* leftOut,
                                             size_t shown) const {
  // Listing compares the section's name as given, without trimming it.
  auto first = firstSection_.find(ProfileFold(section));
  const ProfileSection* found = first == firstSection_.end() ? nullptr : &sections_[first->second];
  std::vector<std::string> kept;
  LeftOut ignored;
  LeftOut& out = leftOut != nullptr ? *leftOut : ignored;
  auto leave = [&](const std::string& name) {
    if (out.first.size() < shown) out.first.push_back(name);
    ++out.count;
  };
  if (found == nullptr) return {};
  // The block as the profile function fills it: each name cut to the room left and ended by
  // a zero; once fewer than two characters are left, the length reported stops two short of
  // the block, which drops the name written last.
  size_t room = kNameBlock;
  std::vector<std::pair<std::string, size_t>> written;  // name and the offset of its zero
  size_t offset = 0;
  size_t considered = 0;
  bool full = false;
  for (const ProfileKey& key : found->keys) {
    if (room <= 2) break;
    ++considered;
    if (key.name.empty() && !key.value) continue;
    if (!key.name.empty() && key.name.front() == ';') continue;
    if (!key.value) continue;
    std::string copied = key.name.substr(0, room - 2);
    written.emplace_back(key.name, offset + copied.size());
    offset += copied.size() + 1;
    room -= copied.size() + 1;
    if (room < 2) break;
  }
  full = room <= 1;
  size_t length = full ? kNameBlock - 2 : kNameBlock - room;
  // A block that begins with an empty name looks empty, and the function then hands back
  // the default instead: no names at all.
  if (!written.empty() && written.front().first.empty()) length = 0;
  for (const auto& [name, zeroAt] : written) {
    bool whole = zeroAt < length && !name.empty();
    if (whole) {
      kept.push_back(name);
    } else if (!name.empty()) {
      leave(name);
    }
  }
  // Listed names after the point where the block ran out.
  size_t index = 0;
  for (const ProfileKey& key : found->keys) {
    if (index++ < considered) continue;
    if (key.value && !key.name.empty() && key.name.front() != ';') leave(key.name);
  }
  return kept;
}

std::vector<std::string> ProfileFile::ReadSection(std::string_view section) const {
  return Listed(section);
}

ProfileFile::LeftOut ProfileFile::NamesLeftOut(std::string_view section, size_t shown) const {
  LeftOut leftOut;
  Listed(section, &leftOut, shown);
  return leftOut;
}

std::vector<std::string> ProfileFile::ReadSectionValues(std::string_view section) const {
  return kit::BuildValueList(
      ReadSection(section), [&](const std::string& name) { return ReadString(section, name); },
      [](const std::string& a, const std::string& b) { return SameName(a, b); });
}

}  // namespace kitcheck
