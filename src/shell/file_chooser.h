#pragma once

#include <string>
#include <vector>

namespace murvela::shell {

// Where the page's file chooser opens: the folder of the file chosen last time, else the user's home (the
// program's working folder means nothing to the user).
std::string file_chooser_folder(const std::vector<std::string>& old_files, const std::string& home);

// The name patterns ("*.png") of the types a file input accepts: media types, wildcards such as "image/*" and
// extensions such as ".webp"; none when it accepts anything.
std::vector<std::string> file_chooser_patterns(const std::vector<std::string>& accepted);

}  // namespace murvela::shell
