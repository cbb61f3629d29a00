/*
 * Covers which Qt environment variables to set when no graphics device is present, and which log
 * lines count as mere notices that OpenGL is off. The variables are looked up through a callback,
 * so the cases use a map and leave the real environment untouched. The result holds only what must
 * be added, never what the user already set.
 */
#include "shell/software_graphics.h"

#include <gtest/gtest.h>

#include <map>

namespace murvela::shell {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

Env env_for(bool has_gpu, std::map<std::string, std::string> set) {
  return software_graphics_env(has_gpu, [&set](const char* name) -> const char* {
    auto found = set.find(name);
    // A null pointer means unset, as with getenv.
    return found == set.end() ? nullptr : found->second.c_str();
  });
}

TEST(SoftwareGraphics, OnlyWithoutAGraphicsDeviceAndNeverOverAUsersChoice) {
  struct Case {
    const char* what;
    bool has_gpu;
    std::map<std::string, std::string> set;
    Env expected;
  };
  const Case cases[] = {
      {"with a device nothing changes", true, {}, {}},
      {"without one, the software scene graph and no OpenGL",
       false,
       {},
       {{"QT_QUICK_BACKEND", "software"}, {"QT_XCB_GL_INTEGRATION", "none"}}},
      {"the user's software scene graph stays, OpenGL goes",
       false,
       {{"QT_QUICK_BACKEND", "software"}},
       {{"QT_XCB_GL_INTEGRATION", "none"}}},
      {"a scene graph of the user's own keeps OpenGL", false, {{"QT_QUICK_BACKEND", "rhi"}}, {}},
      {"the user's OpenGL integration stays",
       false,
       {{"QT_XCB_GL_INTEGRATION", "xcb_egl"}},
       {{"QT_QUICK_BACKEND", "software"}}},
  };
  // The pairs are compared in order, so QT_QUICK_BACKEND must come before QT_XCB_GL_INTEGRATION
  // when both are added.
  for (const auto& c : cases) EXPECT_EQ(env_for(c.has_gpu, c.set), c.expected) << c.what;
}

TEST(SoftwareGraphics, OnlyTheNoticesThatOpenGLIsOffAreSkipped) {
  // A trailing newline still matches, but further words after the same phrase do not, so a longer
  // message stays visible.
  EXPECT_TRUE(is_opengl_off_notice("No suitable graphics backend found\n"));
  EXPECT_TRUE(is_opengl_off_notice(
      "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled"));
  EXPECT_FALSE(is_opengl_off_notice("No suitable graphics backend found for the video"));
  EXPECT_FALSE(is_opengl_off_notice(""));
  EXPECT_FALSE(is_opengl_off_notice("QXcbConnection: XCB error: 3 (BadWindow)"));
}

}  // namespace
}  // namespace murvela::shell
