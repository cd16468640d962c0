#pragma once
// The pages the menus open in the system: this app's store page, the publisher's developer page
// and the privacy-policy document. Every address comes from configuration (content/config/);
// an address that is missing is logged and nothing is opened.

namespace md::menus {

// The store's deep link ("store.app_link_prefix") followed by the app's package identifier.
bool OpenAppStorePage();
// "store.developer_page".
bool OpenDeveloperPage();
// "privacy.urls.<privacy.account>".
bool OpenPrivacyPolicy();

}  // namespace md::menus
