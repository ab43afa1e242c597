#include "kitcheck/Report.h"

#include <algorithm>
#include <cstdio>

namespace kitcheck {
namespace {

std::string Plural(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

int Report::Errors() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
    return f.severity == Severity::Error;
  }));
}

int Report::Warnings() const { return static_cast<int>(findings.size()) - Errors(); }

std::string FormatLine(const Finding& f) {
  // Enough names to find the entries in a listing; JSON has them all.
  constexpr size_t kShownEntries = 3;
  std::string line = f.severity == Severity::Error ? "error: " : "warning: ";
  line += f.file;
  if (!f.section.empty()) line += " [" + f.section + "]";
  if (!f.key.empty()) line += " " + f.key;
  line += ": ";
  if (!f.entry.empty()) line += f.entry + ": ";
  line += f.message;
  for (size_t i = 0; i < f.entries.size() && i < kShownEntries; ++i) {
    line += (i == 0 ? ": " : ", ") + f.entries[i];
  }
  if (f.entries.size() > kShownEntries) {
    line += " and " + std::to_string(f.entries.size() - kShownEntries) + " more";
  }
  if (f.line != 0) line += " (line " + std::to_string(f.line) + ")";
  return line;
}

std::string FormatText(const Report& report) {
  std::string text;
  for (const Finding& f : report.findings) text += FormatLine(f) + "\n";
  if (report.findings.empty()) return text + "no problems\n";
  return text + Plural(report.Errors(), "error") + ", " + Plural(report.Warnings(), "warning") + "\n";
}

std::string FormatJson(const Report& report) {
  std::string json = "{\"findings\": [";
  for (size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& f = report.findings[i];
    json += i == 0 ? "\n  " : ",\n  ";
    json += "{\"severity\": " + JsonString(f.severity == Severity::Error ? "error" : "warning") +
            ", \"file\": " + JsonString(f.file) + ", \"section\": " + JsonString(f.section) +
            ", \"key\": " + JsonString(f.key) +
            ", \"line\": " + (f.line != 0 ? std::to_string(f.line) : std::string("null")) +
            ", \"entry\": " + JsonString(f.entry) + ", \"entries\": [";
    for (size_t e = 0; e < f.entries.size(); ++e) json += (e == 0 ? "" : ", ") + JsonString(f.entries[e]);
    json += "], \"message\": " + JsonString(f.message) + "}";
  }
  json += report.findings.empty() ? "]" : "\n]";
  json += ", \"errors\": " + std::to_string(report.Errors()) +
          ", \"warnings\": " + std::to_string(report.Warnings()) + "}\n";
  return json;
}

int ExitCode(const Report& report) {
  if (report.Errors() > 0) return kExitErrors;
  if (report.Warnings() > 0) return kExitWarnings;
  return kExitClean;
}

}  // namespace kitcheck
