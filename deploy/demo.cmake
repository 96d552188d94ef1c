# Deployment profile: the bundled demo station on loopback.
# One `set(NAME "value")` per line with literal values: CMake includes this file and the
# page build reads the same lines, so both halves always agree.
set(VLM_PROFILE_NAME "demo")
set(VLM_STATION_ORIGIN "https://127.0.0.1:47443")
set(VLM_STATION_LAN_ORIGIN "https://192.168.77.10")
set(VLM_WEBSITE_ORIGIN "https://127.0.0.1:47443")
set(VLM_DEV_LIKE_HOST "velmora-dev.local")
set(VLM_LIKE_KEY "DemoLikeKey0123456789abcdefghijklmnopqrs")
set(VLM_MIX_FEED_ORIGIN "https://127.0.0.1:47443")
set(VLM_SOUNDCLOUD_USER_ID "700100200")
set(VLM_SOUNDCLOUD_SITE_ORIGIN "https://127.0.0.1:47443")
set(VLM_PAYPAL_URL "https://127.0.0.1:47443/demo/paypal/donate?hosted_button_id=VLMDEMO")
set(VLM_KOFI_URL "https://127.0.0.1:47443/demo/ko-fi/radiovelmora")
# "demo-key": the build makes an update key pair in its folder (never committed) and compiles
# in the public half; the demo station signs its update archives with the other.
set(VLM_UPDATE_PUBLIC_KEY "demo-key")
set(VLM_IDENTIFIER_DOMAIN "radiovelmora.example")
# "demo-ca": the build makes a local certificate authority and a certificate for 127.0.0.1
# (never committed); the host adds the authority to its roots, the web view trusts the leaf.
set(VLM_EXTRA_ROOT_CERT "demo-ca")
