#pragma once
#include <string>

namespace Brisk {

// Path helpers. Paths accept both "\" and "/". The separator of a path is "\"
// when its last "\" stands after its last "/", otherwise "/".

// The text after the last separator (the whole path when there is none).
// Without extension: only the part before the last "." of that name.
std::string PathFileName(const std::string& path, bool withoutExtension = false);
// The file name with its extension.
std::string PathTail(const std::string& path);
// The text before the last separator, with the separator when asked; empty
// when the path has no separator.
std::string PathDirectory(const std::string& path, bool withSeparator);
// The path less one trailing "\" or "/".
std::string PathWithoutTrailingSlash(const std::string& path);
// The path ending in a separator ("\" when backslash is set, else "/"); the
// empty path stays empty and a path already ending in one is unchanged.
std::string PathWithTrailingSlash(const std::string& path, bool backslash);

// Resolves a relative path against a base folder: leading ".." and "."
// components are applied to the base, a leading separator goes to the root
// (keeping a drive letter of the base), a path with a drive letter comes back
// unchanged. The result uses one separator throughout: "\" when the path or the
// base has one, else "/".
std::string ResolvePath(const std::string& path, const std::string& base);
// The process's current directory; empty when it cannot be told.
std::string CurrentDirectory();
// The path resolved against the current directory.
std::string FullPath(const std::string& path);

// Creates every folder along the path, "\" and "/" both separating; folders
// that exist already are fine. True when the whole path is a folder afterwards.
bool MakeDirectories(const std::string& path);
// Deletes a folder with everything in it. Symbolic links are removed as links
// and never followed, so nothing outside the folder is touched; a folder given
// as a symbolic link is refused. Names shorter than two characters are refused.
// Goes on past failures and returns false when anything could not be deleted.
bool DeleteDirectoryTree(const std::string& folder);

}  // namespace Brisk
