/*
 * Pins the exact title element in the placeholder page's HTML.
 */
#include "shell/placeholder_window.h"

#include <gtest/gtest.h>

TEST(PlaceholderPage, NamesTheProductInItsTitle) {
  const QString html = murvela::shell::placeholder_page_html();
  EXPECT_TRUE(html.contains(QStringLiteral("<title>Murvela</title>")));
}
