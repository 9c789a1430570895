#include <gtest/gtest.h>

#include <string_view>

#include "app/XWaylandNotice.h"

namespace {

struct NoticeCase {
    const char* name;
    std::string_view waylandDisplay;
    bool gameWindowFound;
    bool alreadyShown;
    bool shown;
};

class XWaylandNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(XWaylandNoticeTest, ShowsOnceInAWaylandSessionWithoutAGameWindow) {
    const NoticeCase& c = GetParam();
    EXPECT_EQ(app::xwayland::ShouldShowNotice(c.waylandDisplay, c.gameWindowFound, c.alreadyShown),
              c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, XWaylandNoticeTest,
    ::testing::Values(
        NoticeCase{"WaylandNoWindow", "wayland-0", false, false, true},
        NoticeCase{"WaylandNoWindowAgain", "wayland-0", false, true, false},
        NoticeCase{"WaylandWindowFound", "wayland-0", true, false, false},
        NoticeCase{"WaylandWindowFoundAfterNotice", "wayland-0", true, true, false},
        NoticeCase{"SocketPathAsDisplay", "/run/user/1000/wayland-1", false, false, true},
        NoticeCase{"X11NoWindow", "", false, false, false},
        NoticeCase{"X11WindowFound", "", true, false, false},
        NoticeCase{"X11AfterNotice", "", false, true, false}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

}  // namespace
