#include "workbench/TextFiles.h"

#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/Errors.h"
#include "runtime/LinkRule.h"

namespace krv::workbench {

namespace {

// The host's file error numbers.
constexpr int32_t kBadFileNumber = 52;
constexpr int32_t kDeviceIo = 57;
constexpr int32_t kDiskFull = 61;
constexpr int32_t kPermissionDenied = 70;
constexpr int32_t kPathFileAccess = 75;
constexpr int32_t kPathNotFound = 76;

// The runtime error of a failed system call at `step`.
RuntimeError FileError(int error_number, FileStep step, const std::string& path) {
  const std::string where = " (" + path + ": " + std::strerror(error_number) + ")";
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return RuntimeError(kPathNotFound, "パスが見つかりません。" + where);
    case EACCES:
    case EPERM:
    case EROFS:
      return RuntimeError(kPermissionDenied, "書き込みできません。" + where);
    case ENOSPC:
    case EDQUOT:
      return RuntimeError(kDiskFull, "ディスクの空き容量が不足しています。" + where);
    default:
      break;
  }
  if (step == FileStep::Write || step == FileStep::Flush) {
    return RuntimeError(kDeviceIo, "デバイス I/O エラーです。" + where);
  }
  return RuntimeError(kPathFileAccess, "パス名が無効です。" + where);
}

// The UTF-8 character at the start of `s` (at most 4 bytes; a stray byte alone).
std::string_view FirstCharacter(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s.front());
  std::size_t n = 1;
  if (lead >= 0xF0) {
    n = 4;
  } else if (lead >= 0xE0) {
    n = 3;
  } else if (lead >= 0xC0) {
    n = 2;
  }
  return s.substr(0, std::min(n, s.size()));
}

// U+XXXX of a well-formed UTF-8 character.
std::string CodePointText(std::string_view c) {
  const auto b = [&](std::size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(c[i]));
  };
  uint32_t cp = 0;
  switch (c.size()) {
    case 1:
      cp = b(0);
      break;
    case 2:
      cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      break;
    case 3:
      cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      break;
    default:
      cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// An iconv conversion from UTF-8 into one code page. glibc's CP932 table maps the JIS
// variants of a few characters onto the code page's own (U+00A5 ¥ to 5C, U+203E to 7E,
// U+301C 〜 to 8160, U+2212 − to 817C), as the host's conversion does; a character outside
// the table is an error, never a "?".
class Encoder {
 public:
  explicit Encoder(CodePage code_page) : code_page_(code_page) {
    cd_ = iconv_open(std::string(CodePageName(code_page)).c_str(), "UTF-8");
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw RuntimeError(err::kHost, std::string("コードページ ") +
                                         std::string(CodePageName(code_page)) + " は使えません。");
    }
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  ~Encoder() { iconv_close(cd_); }

  // Replaces `out` by the encoded line.
  void Encode(std::string_view utf8, int32_t line_number, std::string& out) {
    out.clear();
    if (IsAscii(utf8)) {  // ASCII is the same in every code page here; NC lines mostly are
      out.assign(utf8);
      return;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // CP932 takes at most 2 bytes for a character that UTF-8 writes in 2 or 3.
    out.resize(utf8.size() * 2 + 8);
    char* in = const_cast<char*>(utf8.data());  // iconv's signature; it never writes there
    std::size_t in_left = utf8.size();
    std::size_t done = 0;
    while (in_left > 0) {
      char* dst = out.data() + done;
      std::size_t out_left = out.size() - done;
      const std::size_t r = iconv(cd_, &in, &in_left, &dst, &out_left);
      done = out.size() - out_left;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ on a well-formed character: the code page has no such character. Otherwise
      // (EILSEQ on a stray byte, EINVAL on a cut sequence) the line is not UTF-8.
      const std::string_view c = FirstCharacter(std::string_view(in, in_left));
      if (errno == EILSEQ && IsWellFormed(c)) {
        throw RuntimeError(err::kInvalidArgument,
                           std::to_string(line_number) + " 行目の文字「" + std::string(c) + "」(" +
                               CodePointText(c) + ") は " + std::string(CodePageName(code_page_)) +
                               " で書けません。");
      }
      throw RuntimeError(
          err::kInvalidArgument,
          std::to_string(line_number) + " 行目に UTF-8 として読めないバイトがあります。");
    }
    out.resize(done);
  }

 private:
  // A complete UTF-8 sequence: a lead byte and its continuation bytes.
  static bool IsWellFormed(std::string_view c) {
    const auto lead = static_cast<unsigned char>(c.front());
    const std::size_t n = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    if (n == 0 || n != c.size()) return false;
    for (std::size_t i = 1; i < n; ++i) {
      if ((static_cast<unsigned char>(c[i]) & 0xC0) != 0x80) return false;
    }
    return true;
  }

  CodePage code_page_;
  iconv_t cd_;
};

std::string_view CodePageName(CodePage code_page) {
  switch (code_page) {
    case CodePage::Cp932:
      return "CP932";
    case CodePage::Utf8:
      return "UTF-8";
  }
  return "";
}

std::string EncodeLine(std::string_view utf8, CodePage code_page, int32_t line_number) {
  Encoder encoder(code_page);
  std::string out;
  encoder.Encode(utf8, line_number, out);
  return out;
}

// ---- TextFile ----------------------------------------------------------------------------

namespace {

// Encoded lines are written in blocks of about this size.
constexpr std::size_t kWriteBlock = std::size_t{1} << 16;

// The runtime error of a failed replacement step.
RuntimeError ReplaceError(const ReplaceFailure& f, const std::string& path) {
  switch (f.step) {
    case ReplaceStep::Busy:
      return RuntimeError(kPermissionDenied,
                          "書き込みできません。 (" + path + ": 別の実行が書き込み中です)");
    case ReplaceStep::NotAFile:
      return RuntimeError(kPathFileAccess,
                          "パス名が無効です。 (" + path + ": " + NotARegularFile(f.mode) + ")");
    case ReplaceStep::InTheWay:
    case ReplaceStep::Folder:
    case ReplaceStep::ForeignLink:
    case ReplaceStep::Sticky:
      if (f.step != ReplaceStep::InTheWay || f.error == EACCES || f.error == EPERM) {
        return RuntimeError(kPermissionDenied,
                            "書き込みできません。 (" + path + ": " + ObstacleText(f) + ")");
      }
      return RuntimeError(kPathFileAccess, "パス名が無効です。 (" + path + ": " + ObstacleText(f) + ")");
    case ReplaceStep::Write:
      return FileError(f.error, FileStep::Write, path);
    case ReplaceStep::Sync:
      return FileError(f.error, FileStep::Flush, path);
    case ReplaceStep::Rename:
      return FileError(f.error, FileStep::Rename, path);
    default:
      return FileError(f.error, FileStep::Create, path);
  }
}

}  // namespace

TextFile::TextFile(std::string target, std::unique_ptr<FileReplacement> file,
                   std::unique_ptr<Encoder> encoder, FaultHook faults)
    : target_(std::move(target)),
      file_(std::move(file)),
      encoder_(std::move(encoder)),
      faults_(std::move(faults)) {}

TextFile::~TextFile() { Discard(); }

void TextFile::RequireOpen() const {
  if (state_ != State::Open) {
    throw RuntimeError(kBadFileNumber, "ファイル名または番号が不正です。 (" + target_ + ")");
  }
}

int TextFile::Fault(FileStep step, int32_t nth) const { return faults_ ? faults_(step, nth) : 0; }

void TextFile::Fail(int error_number, FileStep step) {
  Discard();
  throw FileError(error_number, step, target_);
}

void TextFile::PrintLine(const std::string& line) {
  RequireOpen();
  const int32_t number = lines_ + 1;
  try {
    encoder_->Encode(line, number, line_);
  } catch (const RuntimeError&) {
    Discard();  // a file without this line would be wrong: nothing of it is kept
    throw;
  }
  if (const int injected = Fault(FileStep::Write, number)) Fail(injected, FileStep::Write);
  pending_ += line_;
  pending_ += "\r\n";
  if (pending_.size() >= kWriteBlock) {
    try {
      file_->Write(pending_);
    } catch (const ReplaceFailure& f) {
      Discard();
      throw ReplaceError(f, target_);
    }
    pending_.clear();
  }
  lines_ = number;
}

void TextFile::Commit() {
  RequireOpen();
  try {
    file_->Write(pending_);
    pending_.clear();
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    file_->Sync(Fault(FileStep::Flush, 1));
    file_->Rename(Fault(FileStep::Rename, 1));
  } catch (const ReplaceFailure& f) {
    Discard();
    throw ReplaceError(f, target_);
  }
  state_ = State::Committed;
}

void TextFile::Discard() {
  if (state_ != State::Open) return;
  state_ = State::Closed;
  pending_.clear();
  file_->Abandon();
}

// ---- FileSystem --------------------------------------------------------------------------

FileSystem::FileSystem() = default;

bool FileSystem::FileExists(const std::string& path) {
  const WalkedPath walked = WalkLinks(path);
  return walked.exists && S_ISREG(walked.st.st_mode);
}

bool FileSystem::FolderExists(const std::string& path) {
  const WalkedPath walked = WalkLinks(path);
  return walked.exists && S_ISDIR(walked.st.st_mode);
}

host::TextFileRef FileSystem::CreateTextFile(const std::string& path) {
  auto encoder = std::make_unique<Encoder>(code_page_);
  const int injected = faults_ ? faults_(FileStep::Create, 1) : 0;
  std::unique_ptr<FileReplacement> file;
  try {
    file = std::make_unique<FileReplacement>(path, injected);
  } catch (const ReplaceFailure& f) {
    throw ReplaceError(f, path);
  }
  return std::make_shared<TextFile>(path, std::move(file), std::move(encoder), faults_);
}

}  // namespace krv::workbench
