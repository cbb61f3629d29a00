/*
 * Turns text such as "Ctrl+Shift+KeyM" into an X11 modifier mask and one keysym. parse_accelerator
 * walks the text from one plus sign to the next and offers each part first to modifier_of, whose
 * masks are OR-ed together, then to key_of, whose answer has to be the last part. key_of tries the
 * patterned names first (letters, digits, numpad digits, function keys), then the table in
 * named_key, then a single printable character. No state is kept between calls.
 */
#include "os/x11/accelerator.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

namespace murvela::os::x11 {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 0x7F become where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::optional<std::uint16_t> modifier_of(const std::string& name) {
  // Names must be in lower case, as the caller passes them through lower() first. "command" alone
  // means Super, while the "command or control" spellings mean Control. The array size has to
  // match the entries: a spare slot would hold an empty name with mask 0.
  static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 11> kModifiers{{
      {"commandorcontrol", kControl},
      {"cmdorctrl", kControl},
      {"commandorctrl", kControl},
      {"control", kControl},
      {"ctrl", kControl},
      {"alt", kAlt},
      {"option", kAlt},
      {"shift", kShift},
      {"super", kSuper},
      {"meta", kSuper},
      {"command", kSuper},
  }};
  for (const auto& [text, mask] : kModifiers)
    if (name == text) return mask;
  return std::nullopt;
}

std::optional<std::uint32_t> named_key(const std::string& name) {
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 52> kKeys{{
      {"backquote", XK_grave},
      {"backslash", XK_backslash},
      {"bracketleft", XK_bracketleft},
      {"bracketright", XK_bracketright},
      {"comma", XK_comma},
      {"equal", XK_equal},
      {"minus", XK_minus},
      {"period", XK_period},
      {"quote", XK_apostrophe},
      {"semicolon", XK_semicolon},
      {"slash", XK_slash},
      {"backspace", XK_BackSpace},
      {"capslock", XK_Caps_Lock},
      {"enter", XK_Return},
      {"return", XK_Return},
      {"space", XK_space},
      {"tab", XK_Tab},
      {"delete", XK_Delete},
      {"end", XK_End},
      {"home", XK_Home},
      {"insert", XK_Insert},
      {"pagedown", XK_Page_Down},
      {"pageup", XK_Page_Up},
      {"printscreen", XK_Print},
      {"scrolllock", XK_Scroll_Lock},
      {"arrowdown", XK_Down},
      {"arrowleft", XK_Left},
      {"arrowright", XK_Right},
      {"arrowup", XK_Up},
      {"down", XK_Down},
      {"left", XK_Left},
      {"right", XK_Right},
      {"up", XK_Up},
      {"numlock", XK_Num_Lock},
      {"escape", XK_Escape},
      {"esc", XK_Escape},
      {"pause", XK_Pause},
      {"numpadadd", XK_KP_Add},
      {"numpaddecimal", XK_KP_Decimal},
      {"numpaddivide", XK_KP_Divide},
      {"numpadenter", XK_KP_Enter},
      {"numpadequal", XK_KP_Equal},
      {"numpadmultiply", XK_KP_Multiply},
      {"numpadsubtract", XK_KP_Subtract},
      {"plus", XK_plus},
      {"audiovolumeup", 0x1008FF13},
      {"audiovolumedown", 0x1008FF11},
      {"audiovolumemute", 0x1008FF12},
      {"mediaplaypause", 0x1008FF14},
      {"mediatracknext", 0x1008FF17},
      {"mediatrackprevious", 0x1008FF16},
      {"mediastop", 0x1008FF15},
  }};
  for (const auto& [text, keysym] : kKeys)
    if (name == text) return keysym;
  return std::nullopt;
}

bool digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), ::isdigit); }

std::optional<std::uint32_t> key_of(std::string_view original) {
  const std::string name = lower(original);
  // The length is tested before name[3] is read. "KeyM" becomes "keym", and 'm' - 'a' = 12 gives
  // XK_a + 12, the lower-case letter's keysym; Shift is carried in the modifiers instead.
  if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3])))
    return XK_a + static_cast<std::uint32_t>(name[3] - 'a');
  if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5])))
    return XK_0 + static_cast<std::uint32_t>(name[5] - '0');
  if (name.size() == 7 && name.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(name[6])))
    return XK_KP_0 + static_cast<std::uint32_t>(name[6] - '0');
  // F1 to F24; a longer run of digits ("F99999999999") is no key either, whatever its value.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && digits(std::string_view(name).substr(1))) {
    int n = 0;
    // Cannot fail or overflow: one or two digits are left after the 'f'. "F13" gives XK_F1 + 12;
    // "F0" and "F25" fall through and end as unknown.
    std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (n >= 1 && n <= 24) return XK_F1 + static_cast<std::uint32_t>(n - 1);
  }
  if (const auto key = named_key(name)) return key;
  // The original text is measured, so a character that takes several bytes in UTF-8 is refused.
  // "A" is lowered to 0x61 and so equals "KeyA".
  if (original.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(original[0])));
    if (c >= 0x20 && c < 0x7f) return c;  // Latin-1 keysyms equal their characters
  }
  return std::nullopt;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  const auto invalid = [&] { return make_error("Atalho inválido: \"" + std::string(text) + "\""); };
  Accelerator accelerator;
  bool have_key = false;
  std::size_t start = 0;
  // The bound includes text.size() so that a trailing plus sign yields one more, empty part and is
  // refused; with "<", "Ctrl+A+" would pass. Empty text also reaches the check below this way.
  while (start <= text.size()) {
    const std::size_t end = text.find('+', start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
    // A part after the key is an error even when it is a modifier, so "A+Ctrl" fails. The plus key
    // itself has to be written "Plus", because "Ctrl++" splits into empty parts.
    if (part.empty() || have_key) return invalid();
    if (const auto modifier = modifier_of(lower(part))) {
      // OR makes a repeated modifier harmless: "Ctrl+Control+A" has the same mask as "Ctrl+A".
      accelerator.modifiers |= *modifier;
    } else if (const auto key = key_of(part)) {
      accelerator.keysym = *key;
      have_key = true;
    } else {
      return invalid();
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!have_key) return invalid();
  return accelerator;
}

}  // namespace murvela::os::x11
