/*
 * Keeps each hive as a tree of nodes in memory and as a line-based text file on disk, and converts
 * between the two. Reads go through Read and Current, which hand out a shared, unchanging tree and
 * parse the file again when its stamp differs from the remembered one. Changes go through Modify,
 * which takes the hive's lock, loads a private tree from disk, runs a lambda on it, and saves and
 * remembers the tree if the lambda reports a change. That order matters: a tree loaded before the
 * lock is held could miss another writer's save.
 */
#include "platform/registry/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/runtime/Text.h"
#include "platform/shell/FileReplace.h"
#include "platform/shell/Folders.h"

namespace platform::registry {

namespace {

// Handed to the file replacement on each Save. It is a plain pointer without a lock, so set it
// while no other thread is writing.
void (*g_writeHook)() = nullptr;

// Must be the exact first line of a hive that is not empty. Parse refuses a file with any other
// first line, so changing this text makes existing hives read as corrupt.
constexpr std::string_view kMagic = "KELVARO-REGISTRY 1";

// ---------------------------------------------------------------- the tree

struct Node {
  std::string name;
  std::vector<NamedValue> values;  // in the order of first writing
  // Keyed through ILess, so "Software" and "SOFTWARE" are one child. Each node owns its children,
  // and erasing an entry here frees the whole subtree below it.
  std::map<std::string, std::unique_ptr<Node>, ILess> children;

  // A linear scan that ignores letter case. The returned pointer goes stale as soon as a value is
  // added to or erased from this node.
  NamedValue* FindValue(std::string_view n) {
    for (auto& v : values)
      if (IEquals(v.name, n)) return &v;
    return nullptr;
  }
  const NamedValue* FindValue(std::string_view n) const {
    for (auto& v : values)
      if (IEquals(v.name, n)) return &v;
    return nullptr;
  }
  Node* Child(std::string_view n) {
    auto it = children.find(n);
    return it == children.end() ? nullptr : it->second.get();
  }
  const Node* Child(std::string_view n) const {
    auto it = children.find(n);
    return it == children.end() ? nullptr : it->second.get();
  }
  // Returns the child, adding it when absent. An existing child keeps the spelling it was first
  // made with. made is set to true on creation and is never reset, so one flag passed along a
  // whole path tells whether any part of it was new.
  Node& MakeChild(std::string_view n, bool& made) {
    auto it = children.find(n);
    if (it != children.end()) return *it->second;
    made = true;
    auto node = std::make_unique<Node>();
    node->name = std::string(n);
    // The reference is taken before the pointer moves into the map; the node itself stays at the
    // same address.
    Node& ref = *node;
    children.emplace(std::string(n), std::move(node));
    return ref;
  }
};

// The parts of a key path; empty parts (a leading, trailing or doubled
// backslash) are passed over.
std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Uses <= so that start can step past the end and finish the loop. For "a\b" the parts are [0,1)
  // and [2,3), then start becomes 4 and the loop ends; an empty path gives no parts.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// N is Node or const Node, so a single walk serves both readers and writers and picks the matching
// Child. An empty path returns the root itself, and the first missing part ends the walk with
// null.
template <class N>
N* Find(N& root, std::string_view path) {
  N* n = &root;
  for (auto& p : PathParts(path)) {
    n = n->Child(p);
    if (!n) return nullptr;
  }
  return n;
}

// ---------------------------------------------------------------- file format
//
// One record per line:
//   K "<full key path>"              a key (its parent's K line comes first)
//   V "<name>" <type> <data>         a value of the key above it
// with <type> sz, expand, multi (data a quoted text), dword (decimal) or hex
// (bytes). Quoted texts escape \\ \" \n \r \t and any other control byte as \xHH.

void Quote(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  // Taken as unsigned so that bytes from 0x80 up, such as those of UTF-8 text, are not mistaken
  // for control bytes and pass through unchanged. Byte 0x01 comes out as \x01, and an escaped
  // newline cannot break the one-record-per-line layout.
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at line[pos]; moves pos past it and one blank.
std::optional<std::string> Unquote(std::string_view line, std::size_t& pos) {
  // pos moves only when a whole quoted text has been read; on failure the caller gets nullopt and
  // pos stays where it was.
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      pos = i + 1;
      if (pos < line.size() && line[pos] == ' ') ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    switch (line[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // i stands on the x, so both digits must lie inside the line: with i = 5 the line needs at
        // least 8 characters.
        if (i + 2 >= line.size()) return std::nullopt;
        int h = HexDigit(line[i + 1]), l = HexDigit(line[i + 2]);
        if (h < 0 || l < 0) return std::nullopt;
        out += char(h * 16 + l);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  // The line ended before the closing quote.
  return std::nullopt;
}

// Writes a node's own values before its children, because a V line belongs to the nearest K line
// above it. The root has an empty path and gets no K line; its values come first in the file,
// where Parse still has the root as its current key.
void WriteNode(std::string& out, const Node& n, const std::string& path) {
  if (!path.empty()) {
    out += "K ";
    Quote(out, path);
    out += '\n';
  }
  for (auto& v : n.values) {
    out += "V ";
    Quote(out, v.name);
    switch (v.value.type) {
      case ValueType::DWord:
        out += " dword " + IntToText(v.value.dword);
        break;
      case ValueType::Binary: {
        static const char* hex = "0123456789abcdef";
        out += " hex ";
        for (unsigned char c : v.value.data) {
          out += hex[c >> 4];
          out += hex[c & 15];
        }
        break;
      }
      default:
        out += v.value.type == ValueType::ExpandString  ? " expand "
               : v.value.type == ValueType::MultiString ? " multi "
                                                        : " sz ";
        Quote(out, v.value.data);
    }
    out += '\n';
  }
  // Children follow in map order, so the same tree gives the same order of keys whatever the order
  // they were made in. The path is built from each child's stored spelling.
  for (auto& [key, child] : n.children)
    WriteNode(out, *child, path.empty() ? child->name : path + "\\" + child->name);
}

std::string Serialize(const Node& root) {
  std::string out(kMagic);
  out += '\n';
  WriteNode(out, root, "");
  return out;
}

// Rebuilds the tree line by line, with current as the key that V lines go to. Returning false can
// leave root partly filled, so the caller must drop the tree then, as Current and Modify do.
bool Parse(std::string_view text, Node& root) {
  auto lines = Split(text, "\n");
  if (lines.empty() || lines[0] != kMagic) return false;
  Node* current = &root;
  for (std::size_t li = 1; li < lines.size(); ++li) {
    std::string_view line = lines[li];
    // Blank lines are passed over, so an empty piece after the final newline does no harm.
    if (line.empty()) continue;
    if (line.size() < 2 || line[1] != ' ') return false;
    std::size_t pos = 2;
    auto first = Unquote(line, pos);
    if (!first) return false;
    if (line[0] == 'K') {
      // A K line holds the full path, so the walk starts again at the root. Missing parents are
      // made on the way, and a repeated key leads back to the same node.
      current = &root;
      bool made = false;
      for (auto& p : PathParts(*first)) current = &current->MakeChild(p, made);
      continue;
    }
    if (line[0] != 'V') return false;
    // Unquote has left pos at the type word. A blank must follow it even when the data is empty:
    // an empty binary value is written as "hex " with nothing after it.
    std::size_t blank = line.find(' ', pos);
    if (blank == std::string_view::npos) return false;
    std::string_view type = line.substr(pos, blank - pos);
    pos = blank + 1;
    Value v;
    if (type == "dword") {
      auto n = ParseInt(line.substr(pos));
      // The range is checked before narrowing to 32 bits: 4294967295 is accepted, while 4294967296
      // would otherwise wrap to 0.
      if (!n || *n < 0 || *n > 0xFFFFFFFFLL) return false;
      v = Value::Number(std::uint32_t(*n));
    } else if (type == "hex") {
      v.type = ValueType::Binary;
      std::string_view h = line.substr(pos);
      // Each byte takes two digits, so an odd count cannot be decoded. The digits 00ff10 give the
      // three bytes 0x00, 0xFF and 0x10.
      if (h.size() % 2) return false;
      for (std::size_t i = 0; i < h.size(); i += 2) {
        int a = HexDigit(h[i]), b = HexDigit(h[i + 1]);
        if (a < 0 || b < 0) return false;
        v.data += char(a * 16 + b);
      }
    } else {
      // None stands for an unknown type word here and is refused just below, so it never enters
      // the tree.
      v.type = type == "sz"       ? ValueType::String
               : type == "expand" ? ValueType::ExpandString
               : type == "multi"  ? ValueType::MultiString
                                  : ValueType::None;
      if (v.type == ValueType::None) return false;
      auto data = Unquote(line, pos);
      if (!data) return false;
      v.data = std::move(*data);
    }
    // Names within a key stay unique: a repeated name overwrites the earlier value in its place,
    // and the last line wins.
    if (auto* existing = current->FindValue(*first)) existing->value = std::move(v);
    else current->values.push_back({std::move(*first), std::move(v)});
  }
  return true;
}

// ---------------------------------------------------------------- files

Status FromErrno(int e) {
  switch (e) {
    case EACCES: case EPERM: case EROFS: return status::kAccessDenied;
    case ENOSPC: case EDQUOT: return status::kDiskFull;
    default: return status::kRegistryIoFailed;
  }
}

// An empty path means the root has no hive. Read and Modify test for that and answer
// kInvalidHandle before touching any file.
std::filesystem::path HivePath(Root root) {
  switch (root) {
    case Root::LocalMachine:
      return shell::NativePath(shell::MachineRegistryFolder()) / "machine.reg";
    case Root::CurrentUser:
      return shell::NativePath(shell::UserRegistryFolder()) / "user.reg";
    default:
      return {};
  }
}

// Reads the hive; a missing file is an empty hive.
Status Load(const std::filesystem::path& file, Node& root) {
  std::string text;
  if (int e = shell::ReadWholeFile(file, text)) return e == ENOENT ? status::kSuccess : FromErrno(e);
  // A file of zero bytes counts as an empty hive. Without this line Parse would miss the heading
  // and report it as corrupt.
  if (text.empty()) return status::kSuccess;
  return Parse(text, root) ? status::kSuccess : status::kRegistryCorrupt;
}

// Replaces the hive file by the tree: temporary file, flush, rename, flush the folder.
Status Save(const std::filesystem::path& file, const Node& root) {
  int e = shell::ReplaceFileContent(file, Serialize(root), g_writeHook);
  return e ? FromErrno(e) : status::kSuccess;
}

// Holds the exclusive lock of one hive from construction to destruction. The constructor cannot
// return an error, so the caller must check status() before relying on the lock. Each object opens
// the lock file anew, and flock locks belong to the open file, so two threads of one process
// exclude each other just as two processes do.
class HiveLock {
 public:
  explicit HiveLock(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path dir = file.parent_path();
    // Opening with O_CREAT makes the lock file but not its folder, so the folder has to exist
    // first.
    if (!std::filesystem::exists(dir, ec)) {
      std::filesystem::create_directories(dir, ec);
      ::chmod(dir.c_str(), 0700);
    }
    // The lock sits on a file of its own because a save renames a new file over the hive. A lock
    // on the hive would stay with the replaced inode, and the next writer would lock a different
    // one.
    std::string lock = file.string() + ".lock";
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // hold the lock after the destructor closed this one.
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      status_ = FromErrno(errno);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      // A signal can interrupt the wait, which is then simply resumed. After any other error the
      // descriptor stays in fd_ for the destructor to close.
      if (errno != EINTR) {
        status_ = FromErrno(errno);
        return;
      }
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  Status status() const { return status_; }

 private:
  int fd_ = -1;
  Status status_ = status::kSuccess;
};

// The hives last read, per file, with what the file was then: a read whose
// file is still that one (same device, inode, size and modification time)
// answers from memory instead of opening and parsing it again. Every save
// replaces the file by a new one (a rename), so a change made by any process
// shows as another inode and the next read loads the file again.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat sb {};
  if (::stat(file.c_str(), &sb) != 0) {
    // A missing file has a stamp of its own, with exists false, so an absent hive can be
    // remembered as an empty tree too.
    if (errno == ENOENT) return FileStamp{};
    return std::nullopt;  // unknown: never cached
  }
  // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
  return FileStamp{true, sb.st_dev, sb.st_ino, sb.st_size,
                   std::int64_t(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec};
}

struct CachedHive {
  FileStamp stamp;
  // Const because several readers may share it without a lock. A newer tree replaces the pointer,
  // and a reader still holding the old tree keeps it alive.
  std::shared_ptr<const Node> tree;
};
// Guards g_cache alone. Files are read and parsed outside it, so a slow load does not hold up
// readers of the other hive.
std::mutex g_cacheMu;
std::map<std::string, CachedHive> g_cache;

// Without a stamp there is no way to tell later whether the tree is still valid, so the old entry
// is dropped instead of being kept.
void Remember(const std::filesystem::path& file, const std::optional<FileStamp>& stamp,
              std::shared_ptr<const Node> tree) {
  std::lock_guard<std::mutex> hold(g_cacheMu);
  if (stamp) g_cache[file.string()] = CachedHive{*stamp, std::move(tree)};
  else g_cache.erase(file.string());
}

// The hive as the file holds it now.
Status Current(const std::filesystem::path& file, std::shared_ptr<const Node>& out) {
  // The stamp is taken before the read: a file replaced in between is read
  // in its new form under the old stamp, and loaded again next time.
  auto stamp = StampOf(file);
  if (stamp) {
    std::lock_guard<std::mutex> hold(g_cacheMu);
    auto it = g_cache.find(file.string());
    if (it != g_cache.end() && it->second.stamp == *stamp) {
      out = it->second.tree;
      return status::kSuccess;
    }
  }
  auto tree = std::make_shared<Node>();
  // A hive that fails to load is not remembered, so the next read tries the file again.
  if (Status s = Load(file, *tree); s != status::kSuccess) return s;
  Remember(file, stamp, tree);
  out = std::move(tree);
  return status::kSuccess;
}

// Runs a change under the hive's lock on the hive as it is on disk now, and
// saves it when the change says it changed something.
template <class Fn>
Status Modify(Root root, Fn&& change) {
  auto file = HivePath(root);
  if (file.empty()) return status::kInvalidHandle;
  HiveLock lock(file);
  if (lock.status() != status::kSuccess) return lock.status();
  // Done under the lock, when no other writer of this hive can be in the middle of its own
  // temporary file.
  shell::RemoveStaleTemps(file);
  // The change works on a tree of its own, never on the remembered one, which readers may be
  // walking at this moment.
  auto tree = std::make_shared<Node>();
  if (Status s = Load(file, *tree); s != status::kSuccess) return s;
  bool changed = false;
  Status s = change(*tree, changed);
  // A failed change drops the private tree, including whatever it had already altered, and the
  // file stays as it was. A change that altered nothing skips the save, so the hive keeps its
  // inode and remembered trees stay valid.
  if (s != status::kSuccess || !changed) return s;
  s = Save(file, *tree);
  // Still under the lock: the file saved is the one just written.
  if (s == status::kSuccess) Remember(file, StampOf(file), std::move(tree));
  return s;
}

// Values the platform answers itself: the special folders that Windows keeps
// under the Shell Folders key, from the folders of this machine.
constexpr std::string_view kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Compares part by part, so letter case and stray backslashes do not matter, but the key must
// match in full: neither its parent nor a subkey counts.
bool IsShellFoldersKey(std::string_view subKey) {
  auto a = PathParts(subKey), b = PathParts(kShellFolders);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!IEquals(a[i], b[i])) return false;
  return true;
}

// Worked out anew on each call and not written to the hive by itself. An empty result also tells
// callers that the key is not a built-in one for this root.
std::vector<NamedValue> BuiltInValues(Root root, std::string_view subKey) {
  if (!IsShellFoldersKey(subKey)) return {};
  if (root == Root::LocalMachine)
    return {{"Common AppData", Value::Text(shell::CommonAppDataFolder())}};
  if (root == Root::CurrentUser) return {{"AppData", Value::Text(shell::UserAppDataFolder())}};
  return {};
}

Status Read(Root root, std::shared_ptr<const Node>& tree) {
  auto file = HivePath(root);
  if (file.empty()) return status::kInvalidHandle;
  return Current(file, tree);
}

}  // namespace

std::filesystem::path HiveFile(Root root) { return HivePath(root); }

void SetWriteHookForTesting(void (*hook)()) { g_writeHook = hook; }

Status CreateKey(Root root, std::string_view subKey, bool* existed) {
  bool made = false;
  Status s = Modify(root, [&](Node& tree, bool& changed) {
    Node* n = &tree;
    for (auto& p : PathParts(subKey)) n = &n->MakeChild(p, made);
    // made stays false when the whole path was already there, and then nothing is saved. An empty
    // path is the root, which counts as existing.
    changed = made;
    return status::kSuccess;
  });
  if (s == status::kSuccess && existed) *existed = !made;
  return s;
}

// A hive that cannot be read also gives false, even for a built-in key, since the built-in values
// are consulted after a successful read.
bool KeyExists(Root root, std::string_view subKey) {
  std::shared_ptr<const Node> tree;
  if (Read(root, tree) != status::kSuccess) return false;
  return Find(*tree, subKey) != nullptr || !BuiltInValues(root, subKey).empty();
}

Status SetValue(Root root, std::string_view subKey, std::string_view valueName, const Value& value,
                bool createKey) {
  // Checked before the lock is taken, so an unsupported type is refused without opening the hive.
  // It could not be written faithfully, as WriteNode puts down unlisted types as sz.
  switch (value.type) {
    case ValueType::String: case ValueType::ExpandString: case ValueType::Binary:
    case ValueType::DWord: case ValueType::MultiString: break;
    default: return status::kInvalidParameter;
  }
  return Modify(root, [&](Node& tree, bool& changed) {
    Node* n = Find(tree, subKey);
    // A built-in key counts as existing even when the hive does not hold it, so a value can be
    // stored there without createKey.
    if (!n && !createKey && BuiltInValues(root, subKey).empty()) return status::kFileNotFound;
    if (!n) {
      // made needs no look afterwards: a key just created has no values, so the code below adds
      // one and sets changed.
      bool made = false;
      n = &tree;
      for (auto& p : PathParts(subKey)) n = &n->MakeChild(p, made);
    }
    if (auto* v = n->FindValue(valueName)) {
      // Equal type, data and number mean there is nothing to save. Otherwise the value is replaced
      // in place, and the entry keeps its position and the spelling of its name.
      if (v->value == value) return status::kSuccess;
      v->value = value;
    } else {
      n->values.push_back({std::string(valueName), value});
    }
    changed = true;
    return status::kSuccess;
  });
}

Status GetValue(Root root, std::string_view subKey, std::string_view valueName, Value& out) {
  std::shared_ptr<const Node> tree;
  if (Status s = Read(root, tree); s != status::kSuccess) return s;
  // Stored values are searched first, so they override built-in ones of the same name. out is
  // written only when a value is found.
  if (const Node* n = Find(*tree, subKey))
    if (auto* v = n->FindValue(valueName)) {
      out = v->value;
      return status::kSuccess;
    }
  for (auto& b : BuiltInValues(root, subKey))
    if (IEquals(b.name, valueName)) {
      out = b.value;
      return status::kSuccess;
    }
  return status::kFileNotFound;
}

Status EnumSubKeys(Root root, std::string_view subKey, std::vector<std::string>& names) {
  names.clear();
  std::shared_ptr<const Node> tree;
  if (Status s = Read(root, tree); s != status::kSuccess) return s;
  const Node* n = Find(*tree, subKey);
  // A built-in key that is not stored exists but has no subkeys, hence success with an empty list.
  if (!n) return BuiltInValues(root, subKey).empty() ? status::kFileNotFound : status::kSuccess;
  for (auto& [key, child] : n->children) names.push_back(child->name);
  return status::kSuccess;
}

Status EnumValues(Root root, std::string_view subKey, std::vector<NamedValue>& values) {
  values.clear();
  std::shared_ptr<const Node> tree;
  if (Status s = Read(root, tree); s != status::kSuccess) return s;
  const Node* n = Find(*tree, subKey);
  auto builtIn = BuiltInValues(root, subKey);
  if (!n && builtIn.empty()) return status::kFileNotFound;
  if (n) values = n->values;
  // A built-in value is appended after the stored ones unless a stored value has its name, so the
  // list agrees with what GetValue answers.
  for (auto& b : builtIn) {
    bool stored = false;
    for (auto& v : values) stored = stored || IEquals(v.name, b.name);
    if (!stored) values.push_back(b);
  }
  return status::kSuccess;
}

Status DeleteValue(Root root, std::string_view subKey, std::string_view valueName) {
  return Modify(root, [&](Node& tree, bool& changed) {
    Node* n = Find(tree, subKey);
    if (!n) return status::kFileNotFound;
    for (auto it = n->values.begin(); it != n->values.end(); ++it)
      if (IEquals(it->name, valueName)) {
        // erase invalidates the iterator, so the lambda returns at once. Names are unique within a
        // key, and no second match can follow.
        n->values.erase(it);
        changed = true;
        return status::kSuccess;
      }
    return status::kFileNotFound;
  });
}

namespace {
// Splits off the last part and walks to its parent, since the entry has to be erased from the
// parent's map. For "Software\Tree" the walk covers Software and the erase removes Tree. tree
// tells whether subkeys may go along with the key.
Status DeleteKeyImpl(Root root, std::string_view subKey, bool tree) {
  auto parts = PathParts(subKey);
  if (parts.empty()) return status::kAccessDenied;  // a root is never deleted
  std::string last = parts.back();
  parts.pop_back();
  return Modify(root, [&](Node& t, bool& changed) {
    Node* parent = &t;
    for (auto& p : parts) {
      parent = parent->Child(p);
      if (!parent) return status::kFileNotFound;
    }
    auto it = parent->children.find(last);
    if (it == parent->children.end()) return status::kFileNotFound;
    // Only subkeys block the deletion; values of the key are dropped with it.
    if (!tree && !it->second->children.empty()) return status::kAccessDenied;
    parent->children.erase(it);
    changed = true;
    return status::kSuccess;
  });
}
}  // namespace

Status DeleteKey(Root root, std::string_view subKey) { return DeleteKeyImpl(root, subKey, false); }
Status DeleteTree(Root root, std::string_view subKey) { return DeleteKeyImpl(root, subKey, true); }

// Applies the changes in order to one tree, so a later change sees the result of the earlier ones.
// The types are checked for the whole list first, before the lock is taken.
Status Apply(Root root, const std::vector<Change>& changes) {
  for (auto& c : changes)
    if (c.kind == Change::Kind::SetValue) switch (c.value.type) {
        case ValueType::String: case ValueType::ExpandString: case ValueType::Binary:
        case ValueType::DWord: case ValueType::MultiString: break;
        default: return status::kInvalidParameter;
      }
  return Modify(root, [&](Node& tree, bool& changed) {
    for (auto& c : changes) {
      auto parts = PathParts(c.key);
      switch (c.kind) {
        case Change::Kind::SetValue:
        case Change::Kind::CreateKey: {
          bool made = false;
          Node* n = &tree;
          for (auto& p : parts) n = &n->MakeChild(p, made);
          // made belongs to this change alone, so it is added to changed rather than assigned; an
          // assignment would forget what earlier changes did.
          changed = changed || made;
          if (c.kind == Change::Kind::CreateKey) break;
          if (auto* v = n->FindValue(c.name)) {
            // Leaves the switch with changed as it stands, so a list that repeats what is already
            // stored causes no save.
            if (v->value == c.value) break;
            v->value = c.value;
          } else {
            n->values.push_back({c.name, c.value});
          }
          changed = true;
          break;
        }
        case Change::Kind::DeleteValue: {
          Node* n = Find(tree, c.key);
          if (!n) break;
          for (auto it = n->values.begin(); it != n->values.end(); ++it)
            if (IEquals(it->name, c.name)) {
              n->values.erase(it);
              changed = true;
              // Ends the search loop, not the switch; the iterator is no longer valid after the
              // erase.
              break;
            }
          break;
        }
        case Change::Kind::DeleteTree: {
          // Returning an error here makes Modify discard the tree, which also undoes the changes
          // already applied from this list.
          if (parts.empty()) return status::kAccessDenied;  // a root is never deleted
          std::string last = parts.back();
          parts.pop_back();
          Node* parent = &tree;
          // Once a part is missing, parent stays null for the rest of the loop, and the change is
          // then skipped without an error.
          for (auto& p : parts)
            if (parent) parent = parent->Child(p);
          if (!parent) break;
          auto it = parent->children.find(last);
          if (it == parent->children.end()) break;
          parent->children.erase(it);
          changed = true;
          break;
        }
      }
    }
    return status::kSuccess;
  });
}

}  // namespace platform::registry
