# Reads the deployment profile and turns it into the host's generated configuration.
if(NOT EXISTS "${VLM_PROFILE}")
  message(FATAL_ERROR "Deployment profile not found: ${VLM_PROFILE}")
endif()
include("${VLM_PROFILE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VLM_PROFILE}")
# A package-managed install is updated by the package manager: the build carries no update
# key, so the updater never offers anything ("This build has no update key; ...").
if(VLM_PACKAGE_MANAGED)
  set(VLM_UPDATE_PUBLIC_KEY "")
endif()

foreach(key STATION_ORIGIN STATION_LAN_ORIGIN WEBSITE_ORIGIN DEV_LIKE_HOST MIX_FEED_ORIGIN
            SOUNDCLOUD_USER_ID SOUNDCLOUD_SITE_ORIGIN PAYPAL_URL KOFI_URL IDENTIFIER_DOMAIN)
  if("${VLM_${key}}" STREQUAL "")
    message(FATAL_ERROR "Profile ${VLM_PROFILE} does not set VLM_${key}")
  endif()
endforeach()

# The identifier: the website's domain in reverse order, then "player".
string(REPLACE "." ";" _vlm_domain_parts "${VLM_IDENTIFIER_DOMAIN}")
list(REVERSE _vlm_domain_parts)
list(APPEND _vlm_domain_parts "player")
list(JOIN _vlm_domain_parts "." VLM_IDENTIFIER)

# Extra root for demo and test deployments: a path to a PEM file, or "demo-ca" to make a
# local authority and a leaf certificate for 127.0.0.1 in the build folder.
set(VLM_EXTRA_ROOT_PEM "")
set(VLM_EXTRA_LEAF_PEM "")
set(VLM_DEMO_TLS_DIR "${CMAKE_BINARY_DIR}/demo-tls")
if(VLM_EXTRA_ROOT_CERT STREQUAL "demo-ca")
  if(NOT EXISTS "${VLM_DEMO_TLS_DIR}/server.pem")
    execute_process(
      COMMAND bash "${CMAKE_SOURCE_DIR}/demo-station/tls/make-demo-ca.sh" "${VLM_DEMO_TLS_DIR}"
      RESULT_VARIABLE _vlm_ca_rc)
    if(NOT _vlm_ca_rc EQUAL 0)
      message(FATAL_ERROR "Could not make the demo certificate authority")
    endif()
  endif()
  set(VLM_EXTRA_ROOT_PEM "${VLM_DEMO_TLS_DIR}/ca.pem")
  set(VLM_EXTRA_LEAF_PEM "${VLM_DEMO_TLS_DIR}/server.pem")
elseif(NOT VLM_EXTRA_ROOT_CERT STREQUAL "")
  set(VLM_EXTRA_ROOT_PEM "${VLM_EXTRA_ROOT_CERT}")
endif()

# The update key: the whole minisign public key file, base64-encoded; empty turns updates off.
# "demo-key": a key pair made once per build folder with `minisign -G -W` (never committed);
# the demo station signs its update archives with the secret half.
set(VLM_DEMO_UPDATE_KEY_DIR "${CMAKE_BINARY_DIR}/demo-update-key")
if(VLM_UPDATE_PUBLIC_KEY STREQUAL "demo-key")
  if(NOT EXISTS "${VLM_DEMO_UPDATE_KEY_DIR}/minisign.pub")
    file(MAKE_DIRECTORY "${VLM_DEMO_UPDATE_KEY_DIR}")
    execute_process(
      COMMAND minisign -G -W -f -p "${VLM_DEMO_UPDATE_KEY_DIR}/minisign.pub"
              -s "${VLM_DEMO_UPDATE_KEY_DIR}/minisign.key"
      OUTPUT_QUIET RESULT_VARIABLE _vlm_key_rc)
    if(NOT _vlm_key_rc EQUAL 0)
      message(FATAL_ERROR "Could not make the demo update key (is minisign installed?)")
    endif()
  endif()
  execute_process(
    COMMAND base64 -w0 "${VLM_DEMO_UPDATE_KEY_DIR}/minisign.pub"
    OUTPUT_VARIABLE VLM_UPDATE_PUBLIC_KEY RESULT_VARIABLE _vlm_key_rc)
  if(NOT _vlm_key_rc EQUAL 0)
    message(FATAL_ERROR "Could not read the demo update key")
  endif()
elseif(NOT VLM_UPDATE_PUBLIC_KEY STREQUAL "" AND NOT VLM_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "VLM_UPDATE_PUBLIC_KEY must be a base64-encoded minisign public key file")
endif()

set(VLM_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
if(VLM_DEV_SERVER)
  set(VLM_DEV_SERVER_FLAG "true")
else()
  set(VLM_DEV_SERVER_FLAG "false")
endif()
if(VLM_WEB_SANDBOX)
  set(VLM_WEB_SANDBOX_FLAG "true")
else()
  set(VLM_WEB_SANDBOX_FLAG "false")
endif()
configure_file("${CMAKE_SOURCE_DIR}/host/config/build_config.hpp.in"
               "${VLM_GENERATED_DIR}/config/build_config.hpp" @ONLY)

# What the web view trusts in demo and test deployments: the leaf certificate, for the hosts
# of the profile's origins.
set(VLM_TRUSTED_LEAF_PEM_TEXT "")
if(VLM_EXTRA_LEAF_PEM)
  file(READ "${VLM_EXTRA_LEAF_PEM}" VLM_TRUSTED_LEAF_PEM_TEXT)
endif()
set(VLM_TRUSTED_HOSTS "")
foreach(origin "${VLM_STATION_ORIGIN}" "${VLM_WEBSITE_ORIGIN}" "${VLM_MIX_FEED_ORIGIN}")
  if(origin MATCHES "^https?://([^:/]+)")
    list(APPEND VLM_TRUSTED_HOSTS "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES VLM_TRUSTED_HOSTS)
set(VLM_TRUSTED_HOSTS_INIT "")
foreach(host IN LISTS VLM_TRUSTED_HOSTS)
  string(APPEND VLM_TRUSTED_HOSTS_INIT "\"${host}\", ")
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/host/config/webview_trust.cpp.in"
               "${VLM_GENERATED_DIR}/config/webview_trust.cpp" @ONLY)
