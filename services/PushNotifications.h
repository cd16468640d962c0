#pragma once
// Reminder notifications, scheduled once per installation: three seconds after its first frame
// it creates seven channels (when AdsLoader.SendNotifications is on and they were not sent
// before), registers them two seconds later, then hands over one notification a second with the
// texts of AdsLoader.NotificationStrings, each due 36 to 47 minutes later. "NotificationsSent"
// becomes 1 only after the seventh.
//
// Each notification goes on its own registered channel: notification i on "channel_" + i.

#include "platform/registry.h"
#include "platform/routine.h"
#include "platform/services/notifications.h"

#include <array>

namespace md {

class PushNotifications : public Component {
 public:
  static void Describe(ClassBuilder<PushNotifications>& c);

  std::array<NotificationChannel, 7> channels;

  void OnStart() override;
  void IntilizeNotification();
  void RegisterChannels();

 private:
  Routine SendNotifications();
};

}  // namespace md
