// The window family on a real X server: the test starts an Xvfb of its own (no window
// manager runs there) and runs this executable again on it with SDL's X11 driver, so the
// children below meet Xlib as the game does. Without Xvfb the tests skip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ddraw.h"
#include "platform/testing/render.h"
#include "platform/testing/window.h"
#include "platform/win32_process.h"
#include "platform/win32_window.h"
#include "tests/support/crash_child.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"

// Xlib last: its macros (None, Bool, Status...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

struct X11Run {
  test_support::ChildResult result;
  std::string errors;  // the child's standard error
  std::string report;  // its test report, with the failures
};

class UnderX11 : public ::testing::Test {
 protected:
  // Runs the child test on the server with SDL's X11 driver.
  X11Run RunChild(const std::string& test) {
    X11Run run;
    fs::path err = m_temp / "stderr.txt";
    fs::path report = m_temp / "report.json";
    run.result = test_support::RunTestChild(
        test_support::SelfPath(), "X11Child." + test,
        {{"DISPLAY", m_server.Display()}, {"SDL_VIDEODRIVER", "x11"}, {"GTEST_OUTPUT", "json:" + report.string()}},
        m_temp.path(), err, 120);
    run.errors = test_support::ReadTextFile(err);
    run.report = test_support::ReadTextFile(report);
    return run;
  }

  void SetUp() override {
    if (!m_server.Running()) GTEST_SKIP() << "no X server for this test: " << m_server.Error();
  }

  test_support::TempDir m_temp;
  test_support::XvfbServer m_server{kScreenWidth, kScreenHeight};
};

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, message, w, l); }

// A pop-up window made and shown the way the program window is: no size until the render
// system gives it one.
HWND ProgramLikeWindow() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "X11Test";
  if (!RegisterClassExA(&wc)) return nullptr;
  HWND hwnd = CreateWindowExA(WS_EX_APPWINDOW, "X11Test", "X11 test", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (hwnd) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

// Dispatches whatever arrives during the given time.
void Pump(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
}

// The layer's own connection to the server and the window's id on it.
bool X11Of(HWND hwnd, Display** display, Window* window) {
  void* connection = nullptr;
  unsigned long id = 0;
  if (!platform_testing::X11WindowOf(hwnd, &connection, &id)) return false;
  *display = static_cast<Display*>(connection);
  *window = id;
  return true;
}

TEST_F(UnderX11, FullScreenWithoutAWindowManagerCoversTheScreen) {
  X11Run run = RunChild("DISABLED_FullScreenCoversTheScreenAndLetterboxesThePicture");
  EXPECT_EQ(run.result.exit_code, 0) << run.report << run.errors;
}

TEST(X11Child, DISABLED_FullScreenCoversTheScreenAndLetterboxesThePicture) {
  // The display lists a 4:3 mode; the server's screen is 5:4.
  platform_testing::FakeDisplay display = platform_testing::CurrentDisplay();
  ASSERT_EQ(display.desktop.width, DWORD(kScreenWidth));
  display.drivers[0].modes = {{1024, 768, 32, 60}};
  platform_testing::SetFakeDisplay(display);

  HWND hwnd = ProgramLikeWindow();
  ASSERT_NE(hwnd, nullptr);
  Pump(100ms);
  // The render system's full-screen start: exclusive level, the window placed topmost at
  // the mode's size, the mode, a flipping chain.
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP),
            DD_OK);
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 1024, 768, SWP_SHOWWINDOW);
  ASSERT_EQ(dd->SetDisplayMode(1024, 768, 32, 60, 0), DD_OK);
  DDSURFACEDESC2 pd;
  std::memset(&pd, 0, sizeof pd);
  pd.dwSize = sizeof pd;
  pd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  pd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  pd.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, {0}};
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0xFFFFFFFF;
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);

  Display* sdl_display = nullptr;
  Window window = 0;
  ASSERT_TRUE(X11Of(hwnd, &sdl_display, &window));
  // What the server shows, asked on a connection of the test's own.
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  int left = -1, top = -1;
  bool letterboxed = false;
  // The picture: 1024 x 768 scaled by 1.25 to 1280 x 960, black bars of 32 above and below.
  auto white = [](unsigned long p) { return (p & 0xFFFFFF) == 0xFFFFFF; };
  auto black = [](unsigned long p) { return (p & 0xFFFFFF) == 0; };
  for (int attempt = 0; attempt < 100 && !letterboxed; ++attempt) {
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    Pump(20ms);
    XSync(x, False);
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    Window child = 0;
    XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child);
    XImage* image = XGetImage(x, root, 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    letterboxed = white(XGetPixel(image, 640, 512)) && white(XGetPixel(image, 2, 512)) &&
                  white(XGetPixel(image, kScreenWidth - 3, 512)) && white(XGetPixel(image, 640, 34)) &&
                  black(XGetPixel(image, 640, 29)) && black(XGetPixel(image, 640, kScreenHeight - 30));
    XDestroyImage(image);
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(attributes.width, kScreenWidth);
  EXPECT_EQ(attributes.height, kScreenHeight);
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_TRUE(letterboxed) << "the picture fills the screen's width between black bars";

  // Back to a window, as the options screens switch: the window takes its own size again.
  back->Release();
  primary->Release();
  ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL | DDSCL_FPUSETUP), DD_OK);
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  SetWindowPos(hwnd, nullptr, 128, 128, 1024, 768, SWP_NOZORDER | SWP_SHOWWINDOW);
  for (int attempt = 0; attempt < 100; ++attempt) {
    Pump(20ms);
    XSync(x, False);
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    Window child = 0;
    XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child);
    if (attributes.width == 1024 && left == 128) break;
  }
  EXPECT_EQ(left, 128);
  EXPECT_EQ(top, 128);
  EXPECT_EQ(attributes.width, 1024);
  EXPECT_EQ(attributes.height, 768);
  XCloseDisplay(x);
  dd->Release();
  DestroyWindow(hwnd);
}

TEST_F(UnderX11, AnXErrorIsReportedAndThePlayGoesOn) {
  X11Run run = RunChild("DISABLED_AnXErrorIsAbsorbed");
  EXPECT_EQ(run.result.exit_code, 0) << run.report << run.errors;
  EXPECT_NE(run.errors.find("X11 error ignored: BadWindow"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("X_TranslateCoords"), std::string::npos) << run.errors;
}

TEST(X11Child, DISABLED_AnXErrorIsAbsorbed) {
  HWND hwnd = ProgramLikeWindow();
  ASSERT_NE(hwnd, nullptr);
  Pump(50ms);
  Display* display = nullptr;
  Window window = 0;
  ASSERT_TRUE(X11Of(hwnd, &display, &window));
  // What SDL asks on its own connection when the window manager has just withdrawn the
  // window and destroyed the frame it was in: coordinates relative to a window that is gone.
  Window root = DefaultRootWindow(display);
  Window gone = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  int x = 0, y = 0;
  Window child = 0;
  EXPECT_FALSE(XTranslateCoordinates(display, gone, root, 0, 0, &x, &y, &child));
  XSync(display, False);
  // The window family goes on as before.
  ShowWindow(hwnd, SW_HIDE);
  Pump(20ms);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  Pump(20ms);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(DestroyWindow(hwnd));
}
}  // namespace
