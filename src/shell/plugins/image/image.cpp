/*
 * Turns the numbers a page sends into an image and stores it in the shared resource table under
 * the calling window's label; the page gets back only the id. All checks come before the table is
 * touched, so a refused image leaves nothing behind.
 */
#include "shell/plugins/image/image.h"

#include "shell/args.h"

namespace murvela::plugins {

namespace {

// Bounds one image to 1024 × 1024 × 4 = 4194304 bytes.
constexpr std::uint32_t kMaxSide = 1024;

Result<Image> read_image(const Json& args) {
  auto width = shell::arg<std::uint32_t>("new", args, "width");
  if (!width) return width.take_error();
  auto height = shell::arg<std::uint32_t>("new", args, "height");
  if (!height) return height.take_error();
  auto rgba = shell::arg<Json>("new", args, "rgba");
  if (!rgba) return rgba.take_error();
  if (*width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide)
    return make_error("Imagem inválida: tamanho fora de 1 a 1024 pixels.");
  // The cast makes the product a std::size_t, and the exact count is known before memory is
  // reserved. A 2 × 3 image needs 24 numbers.
  if (!rgba->is_array() || rgba->size() != std::size_t(*width) * *height * 4)
    return make_error("Imagem inválida: são precisos largura × altura × 4 bytes RGBA.");
  Image image{*width, *height, {}};
  image.rgba.reserve(rgba->size());
  for (const auto& byte : *rgba) {
    // Checked before narrowing to eight bits, where 256 would turn into 0. Negative numbers and
    // fractions fail the first test.
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255)
      return make_error("Imagem inválida: cada byte vai de 0 a 255.");
    image.rgba.push_back(byte.get<std::uint8_t>());
  }
  return image;
}

}  // namespace

shell::Plugin image_plugin(std::shared_ptr<ResourceTable> table) {
  shell::Plugin plugin{"image"};
  plugin.sync("new", [table](const shell::CallContext& call, const Json& args) -> Result<Json> {
    auto image = read_image(args);
    if (!image) return image.take_error();
    return Json(table->add(call.window_label, std::make_shared<Image>(std::move(*image))));
  });
  return plugin;
}

}  // namespace murvela::plugins
