/*
 * Collects the layout's page groups once, at construction, then shows one group at a time. The
 * arrow handlers step from current_page through ShowPage, which updates the visibility, the page
 * number and the arrows together, so the three stay in step.
 */
#include "game/play/flow/help_window.h"

#include <string>

namespace {
using Handler = DelegateHolder<GUIWindow*>;
}

HelpWindow::HelpWindow() : GameMenuBase("help", nullptr) {
  LoadLayout(FormHandle("gui\\windows\\help_window"));
  for (int n = 1;; ++n) {
    std::vector<GUIWindow*> page;
    CollectChildrenByObject(page, "page_" + std::to_string(n));
    if (page.empty()) break;
    pages.push_back(std::move(page));
  }
  SetChildEventHandler("ok", "on_click", Handler(new cMemberDelegate<HelpWindow, GUIWindow*>(this, &HelpWindow::OnOk)));
  SetChildEventHandler("arrow_left", "on_click",
                       Handler(new cMemberDelegate<HelpWindow, GUIWindow*>(this, &HelpWindow::OnLeft)));
  SetChildEventHandler("arrow_right", "on_click",
                       Handler(new cMemberDelegate<HelpWindow, GUIWindow*>(this, &HelpWindow::OnRight)));
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::Open() {
  GameMenuBase::Open();
  ShowPage(0);
}

void HelpWindow::ShowPage(int page) {
  const int count = static_cast<int>(pages.size());
  // This check lets the arrow handlers pass current_page - 1 or + 1 unchecked. With no pages,
  // count is 0, so page 0 is refused too and the arrows stay untouched.
  if (page < 0 || page >= count) return;
  for (int i = 0; i < count; ++i)
    for (GUIWindow* w : pages[i]) w->SetVisible(i == page);
  current_page = page;
  if (GUIWindow* left = FindChild("arrow_left")) left->SetEnable(page != 0);
  // With 3 pages, page 2 shows the group "page_3" and disables the right arrow, as 2 == 3 - 1.
  if (GUIWindow* right = FindChild("arrow_right")) right->SetEnable(page != count - 1);
}

void HelpWindow::OnOk(GUIWindow*) { Close(); }
void HelpWindow::OnLeft(GUIWindow*) { ShowPage(current_page - 1); }
void HelpWindow::OnRight(GUIWindow*) { ShowPage(current_page + 1); }
