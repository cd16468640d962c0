#include "platform/ui/toast.h"

#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/state.h"

#include <algorithm>

namespace md::ui {

// Lives on the overlay root (always active), so it clears the runtime's reference whenever the
// overlay goes, and hides the notice when its time is up.
class ToastView final : public Component {
 public:
  GameObject* panel = nullptr;
  Text* label = nullptr;
  double hide_at = 0.0;

  void Display(std::string text, double until) {
    label->text = std::move(text);
    hide_at = until;
    panel->SetActive(true);
  }

  bool Showing() const { return panel && panel->active_self(); }

  void OnUpdate() override {
    // Unscaled: a notice must also go away while the game stands at time scale 0.
    if (Showing() && Time::UnscaledNow() + 1e-6 >= hide_at) panel->SetActive(false);
  }

  void OnDestroy() override {
    UiState& s = State();
    if (s.toast_view == this) {
      s.toast_view = nullptr;
      s.toast_root = nullptr;
    }
  }
};

namespace {

ToastView* Overlay(Runtime& rt) {
  UiState& s = State(rt);
  if (s.toast_view && !s.toast_root->IsDestroyed()) return s.toast_view;

  auto root = std::make_unique<GameObject>("ToastOverlay");
  root->AddComponent<Canvas>()->sortOrder = Toast::kSortOrder;
  auto* view = root->AddComponent<ToastView>();

  auto panel = std::make_unique<GameObject>("ToastPanel");
  panel->SetActive(false);
  panel->AddComponent<RectTransform>()->Place({0.5f, 0.12f}, {760.0f, 76.0f});
  auto* back = panel->AddComponent<Image>();
  back->color = Color(0.1f, 0.1f, 0.1f, 0.85f);
  back->raycastTarget = false;  // a notice never swallows a tap

  auto text = std::make_unique<GameObject>("ToastText");
  text->AddComponent<RectTransform>()->Stretch(16, 16, 8, 8);
  auto* label = text->AddComponent<Text>();
  label->fontSize = 30;
  label->alignment = TextAnchor::MiddleCenter;

  view->label = label;
  view->panel = panel.get();
  GameObject* raw_root = rt.Adopt(std::move(root));
  GameObject* raw_panel = rt.Adopt(std::move(panel), raw_root);
  rt.Adopt(std::move(text), raw_panel);
  rt.DontDestroyOnLoad(raw_root);

  s.toast_root = raw_root;
  s.toast_view = view;
  return view;
}

}  // namespace

void Toast::Show(std::string text, double seconds) {
  Runtime& rt = Runtime::Current();
  UiState& s = State(rt);
  if (!(seconds >= 0.0)) seconds = 0.0;  // negative or NaN: gone on the next frame
  const double now = rt.time().unscaled_time;
  Log::Info("toast: {}", text);
  s.toast_history.push_back(ToastRecord{text, seconds, now});
  Overlay(rt)->Display(std::move(text), now + seconds);
}

std::string Toast::Current() {
  const UiState& s = State();
  return s.toast_view && s.toast_view->Showing() ? s.toast_view->label->text : std::string();
}

bool Toast::IsShowing() {
  const UiState& s = State();
  return s.toast_view && s.toast_view->Showing();
}

const std::vector<ToastRecord>& Toast::History() { return History(Runtime::Current()); }

const std::vector<ToastRecord>& Toast::History(Runtime& rt) { return State(rt).toast_history; }

}  // namespace md::ui
