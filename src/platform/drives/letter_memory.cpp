/*
 * Reads, edits and writes the table of letters given to volumes. LoadLetterMemory parses the file
 * into a LetterMemory, Remember changes it in memory, LetterMemoryText turns it back into text and
 * SaveLetterMemory puts that text on disk. SaveLetterMemory sees only the text, so its caller has
 * to heed `savable` and `changed`.
 */
#include "platform/drives/letter_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/base/unique_fd.h"
#include "platform/base/user_config.h"
#include "platform/drives/mount_table.h"
#include "platform/rewrite/rewrite_target.h"

namespace trimwell::platform {
namespace {

constexpr off_t kMaxMemoryFile = 64 * 1024;
constexpr const char* kMemoryHeader =
    "# Drive letters given to volumes: the letter, a blank, and what the volume is known by.\n";

}  // namespace

std::optional<char> LetterMemory::LetterOf(const std::string& key) const {
  for (const auto& [letter, k] : keyOf)
    if (k == key) return letter;
  return std::nullopt;
}

void LetterMemory::Remember(char letter, const std::string& key) {
  auto it = keyOf.find(letter);
  if (it != keyOf.end() && it->second == key) return;
  // A key may stand under one letter only. If a volume known under E is now given F, the E entry
  // goes, and whatever F held before is overwritten.
  std::erase_if(keyOf, [&](const auto& entry) { return entry.second == key; });
  keyOf[letter] = key;
  changed = true;
}

std::string DefaultLetterMemoryFile() {
  std::string folder = ProgramConfigFolder(UserConfigBase());
  return folder.empty() ? std::string() : folder + "/drive-letters";
}

LetterMemory LoadLetterMemory(const std::string& file, std::vector<std::string>& problems) {
  LetterMemory memory;
  memory.loaded = true;
  if (file.empty()) return memory;
  auto ignore = [&](const std::string& why) {
    problems.push_back("drive letter memory " + file + " ignored: " + why);
    memory.savable = false;
    return memory;
  };
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the file type can
  // be checked only after it.
  UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return errno == ENOENT ? memory : ignore(ErrorText(errno));
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return ignore(ErrorText(errno));
  if (!S_ISREG(st.st_mode)) return ignore("not a regular file");
  if (st.st_size > kMaxMemoryFile) return ignore("larger than " + std::to_string(kMaxMemoryFile));
  std::string text(static_cast<size_t>(st.st_size), '\0');
  ssize_t got = read(fd.get(), text.data(), text.size());
  if (got < 0) return ignore(ErrorText(errno));
  text.resize(static_cast<size_t>(got));

  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // LetterMemoryText writes the header itself. Kept among the unread lines, it would be written
    // twice at the next save.
    if (line.empty() || line + "\n" == kMemoryHeader) continue;
    char letter = line[0];
    std::string field = line.size() > 2 ? line.substr(2) : "";
    std::string key = UnescapeMountField(field);
    // A good line looks like "E uuid:12". On a line of one character, line[1] is the terminating
    // null, so the test fails there. Blanks within a key are escaped, so a raw one marks a broken
    // line. When a letter or key comes twice, the first line wins.
    bool good = letter >= kFirstVolumeLetter && letter <= 'Z' && line[1] == ' ' && !field.empty() &&
                field.find_first_of(" \t\r") == std::string::npos && !memory.Remembers(letter) &&
                !memory.LetterOf(key);
    if (good) {
      memory.keyOf[letter] = key;
    } else {
      if (line[0] != '#')
        problems.push_back("drive letter memory " + file + " line " + std::to_string(number) +
                           " not understood, kept as it is: " + line);
      // Comment lines are kept as well, but without a problem report. All of these lines move
      // behind the entries when the file is written.
      memory.unreadLines.push_back(line);
    }
  }
  return memory;
}

std::string LetterMemoryText(const LetterMemory& memory) {
  std::string text = kMemoryHeader;
  for (const auto& [letter, key] : memory.keyOf)
    text += std::string(1, letter) + " " + EscapeMountField(key) + "\n";
  for (const std::string& line : memory.unreadLines) text += line + "\n";
  return text;
}

bool SaveLetterMemory(const std::string& file, const std::string& text, IoError& error) {
  return MakeHostFolderFor(file, error) && ReplaceHostFile(file, text, error, nullptr, true);
}

}  // namespace trimwell::platform
