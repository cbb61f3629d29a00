#include "base/json.h"

#include <gtest/gtest.h>

namespace murvela {
namespace {

TEST(Json, RecordsKeepTheirKeysInTheOrderTheyWereWritten) {
  // As the updater writes the record of a found update: the fields as declared, then its resource id.
  Json answer{
      {"version", "0.1.173"}, {"currentVersion", "0.1.172"}, {"date", nullptr}, {"body", "Correções"}};
  answer["rid"] = 7;
  EXPECT_EQ(answer.dump(),
            R"({"version":"0.1.173","currentVersion":"0.1.172","date":null,"body":"Correções","rid":7})");
  // A file read and written back keeps its order.
  const std::string text = R"({"dravo.zoom":"1","dravo.accent":"#f28c18","dravo.autostart":"true"})";
  EXPECT_EQ(Json::parse(text).dump(), text);
}

}  // namespace
}  // namespace murvela
