# The shell's plugins (all but log and single instance), the protected secrets, and their tests. Included by the
# top-level CMakeLists.txt after the murvela_core and murvela_tests targets.

find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(Qt6Keychain REQUIRED)
pkg_check_modules(X11_DEPS REQUIRED IMPORTED_TARGET x11 x11-xcb)

target_sources(murvela_core PRIVATE
  src/os/secrets/secret_store.cpp
  src/shell/plugins/accelerator.cpp
  src/shell/plugins/atomic_file.cpp
  src/shell/plugins/autostart_entry.cpp
  src/shell/plugins/autostart_plugin.cpp
  src/shell/plugins/global_shortcut_plugin.cpp
  src/shell/plugins/image.cpp
  src/shell/plugins/minisign.cpp
  src/shell/plugins/notification_client.cpp
  src/shell/plugins/notification_plugin.cpp
  src/shell/plugins/notification_text.cpp
  src/shell/plugins/opener_plugin.cpp
  src/shell/plugins/own_executable.cpp
  src/shell/plugins/process_plugin.cpp
  src/shell/plugins/resources.cpp
  src/shell/plugins/secrets_plugin.cpp
  src/shell/plugins/shortcut_grabber.cpp
  src/shell/plugins/spawn.cpp
  src/shell/plugins/store_file.cpp
  src/shell/plugins/store_plugin.cpp
  src/shell/plugins/update_client.cpp
  src/shell/plugins/update_installer.cpp
  src/shell/plugins/update_manifest.cpp
  src/shell/plugins/updater_plugin.cpp
  src/shell/plugins/version.cpp
  src/shell/plugins/window_plugin.cpp
)
target_link_libraries(murvela_core PUBLIC Qt6::DBus Qt6Keychain::Qt6Keychain PkgConfig::X11_DEPS)

target_sources(murvela_tests PRIVATE
  tests/native/plugins/small_plugins_test.cpp
  tests/native/plugins/store_file_test.cpp
  tests/native/plugins/test_signing.cpp
  tests/native/plugins/update_installer_test.cpp
  tests/native/plugins/updater_formats_test.cpp
)
target_include_directories(murvela_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/native)

# Test-only helper: a notification server on the session bus (also used by the desktop end-to-end tests).
add_executable(murvela_fake_notification_server tests/native/plugins/fake_notification_server.cpp)
target_link_libraries(murvela_fake_notification_server PRIVATE Qt6::Core Qt6::DBus)

# The suites that need the desktop's services run inside their own D-Bus session with a fresh gnome-keyring, and
# start their own X server where they need one.
add_executable(murvela_plugin_service_tests
  tests/native/plugins/qt_main.cpp
  tests/native/plugins/secret_store_test.cpp
  tests/native/plugins/notification_client_test.cpp
  tests/native/plugins/shortcut_grabber_test.cpp
  tests/native/plugins/test_signing.cpp
  tests/native/plugins/update_client_test.cpp
)
target_link_libraries(murvela_plugin_service_tests PRIVATE murvela_core GTest::gtest)
target_compile_definitions(murvela_plugin_service_tests PRIVATE
  MURVELA_FAKE_NOTIFICATION_SERVER="$<TARGET_FILE:murvela_fake_notification_server>")
target_include_directories(murvela_plugin_service_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/native)
add_test(NAME plugin_services
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/native/plugins/with-keyring
                 $<TARGET_FILE:murvela_plugin_service_tests>)
