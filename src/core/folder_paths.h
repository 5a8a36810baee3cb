// The drive and path routines of the folder browsing controls (NewFCtrl):
// joining a folder and a name, a drive's label and network name, splitting a
// typed path into drive, folder and file, and a path's folder depth.
//
// Paths are byte strings with "\" separators. Every scan for "\" steps over
// the second byte of a double-byte character (platform/names/lead_bytes.h). ":"
// ends a drive only as a path's second character, so names such as
// "localhost:8080" are names like any other.
#pragma once

#include <string>

namespace trimwell::core {

// The drive part: "c:" of "c:\x"; "\\server\share" of "\\server\share\x"
// (the whole text less a trailing "\" when no "\" ends the share name);
// empty otherwise.
std::string DrivePart(const std::string& path);

// folder + "\" + name, without doubling a "\" that ends the folder; the name
// alone for an empty folder.
std::string JoinFolderName(const std::string& folder, const std::string& name);

// The label of drive `letter`'s volume, empty when it cannot be read; lower
// case for a lower-case letter, upper case otherwise. A network drive that
// does not answer in time reads as unlabelled.
std::string ReadVolumeLabel(char letter);
// The share a network drive is connected to ("\\srv\share"), in the case of
// the letter as above, else its label as the drive table has it (the share is
// never looked at); for any other drive its volume label.
std::string ReadNetworkName(char letter);

struct SplitPath {
  char drive = 0;         // the drive letter, NUL for a UNC path
  std::string directory;  // "\" + folders on a lettered drive; the whole path for UNC
  std::string file;       // a mask, or an existing file's name; empty for a folder
  // False when the path's drive or share cannot be entered (missing, no
  // medium, not answering): `directory` then names a folder there that was
  // not looked at, and a caller must not take it for one on another drive.
  bool driveEnterable = true;
};

// Splits a typed path: a folder ends up wholly in `directory`, while a mask
// or the name of an existing file stays in `file` with its folder in
// `directory`. A folder whose name holds "*" or "?" is a folder when it
// exists. "[name]" is a folder below the current one; "c:" is drive c's
// current folder. The process's current folder does not move.
SplitPath SplitPathText(const std::string& text);

// The number of "\" in the path with one added at its end, less three for a
// UNC path, so a share's root is as deep as a drive's: c:\ is 1, c:\a is 2,
// \\server\share is 1; an empty text is 0.
int FolderDepth(const std::string& path);

}  // namespace trimwell::core
