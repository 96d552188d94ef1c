// The page's one table of words shown to the listener. Panels read their entries from here;
// no other module carries a string the listener sees.

export const SECTION_KEYS = ["schedule", "support", "saturdayMix", "records", "likes"] as const;
export type SectionKey = (typeof SECTION_KEYS)[number];

export const interfaceTexts = {
  nav: {
    schedule: "SCHEDULE",
    support: "SUPPORT",
    saturdayMix: "SATURDAY MIX",
    records: "VLM RECORDS",
    likes: "LIKES",
  } satisfies Record<SectionKey, string>,

  // Frame
  playLiveRadio: "Play live radio",
  stopCurrentAudio: "Stop current audio",
  switchFull: "Switch to full mode",
  switchMini: "Switch to compact mode",
  volume: "Volume",
  addFavorite: "Add favorite",
  removeFavorite: "Remove favorite",
  loading: "LOADING",
  currentAudioPlaying: "PLAYING",
  play: "Play",
  stop: "Stop",
  windowControls: "Window controls",
  closeWindow: "Close",
  minimizeWindow: "Minimize",
  zoomWindow: "Zoom",
  sectionsNav: "Radio Velmora sections",
  expandFull: "FULL",
  brandName: "Radio Velmora",
  signalFeel: "LOSSLESS FEEL",
  signalBitrate: "320 KBPS",
  statusConnecting: "CONNECTING",
  statusLive: "LIVE",
  statusReconnecting: "RECONNECTING",
  statusIdle: "ON AIR",
  percentSign: "%",
  nowPlaying: "Now playing",
  nowPlayingBy: "by",

  // Likes
  likedAt: "Liked",
  likesEmpty: "No liked tracks yet",
  likesEmptyHint: "Tap the heart while a track is live.",
  likesLabel: "Liked tracks",
  likesSynced: "WordPress synced",
  likesWaiting: "waiting sync",
  retrySync: "Retry sync",
  syncLocal: "LOCAL",
  syncFailed: "OFFLINE",
  syncPending: "PENDING",
  syncSynced: "SYNCED",
  // Read by screen readers with each like: its delivery status in plain words.
  syncDescriptionLocal: "local",
  syncDescriptionFailed: "failed",
  syncDescriptionPending: "pending",
  syncDescriptionSynced: "synced",

  // Schedule
  scheduleHeading: "PROGRAM",
  scheduleLive: "ON AIR",
  scheduleStandby: "STANDBY",
  scheduleToday: "TODAY",
  scheduleUnavailable: "Schedule unavailable",
  scheduleTimeSeparator: " - ",
  clockPlace: "AMSTERDAM",
  clockOffset: "UTC +2",

  // Saturday mix
  loadingAudio: "LOADING AUDIO",
  mixAudioUnavailable: "Mix audio unavailable.",
  mixPlayError: "Unable to play this SoundCloud mix.",
  soundCloudFeedUnavailable: "SoundCloud feed unavailable",
  artFallback: "VLM",

  // Records and support
  recordsBrand: "VLM RECORDS",
  recordsCollection: "SoundCloud collection",
  recordsEmpty: "Records feed unavailable",
  recordsLabel: "VLM Records releases",
  recordsSubtitle: "Originals & productions",
  supportDetails: "Support details",
  supportIntro: "Independent 24/7 underground stream — no ads, no algorithms, no compromises",
  supportPointLicense: "Fully licensed broadcast (SACEM & SPRE) — supporting artists the right way",
  supportPointMission: "2026 mission: keep the underground alive — powered by listeners",
  supportPointStream:
    "High-quality streaming infrastructure — servers, hosting, continuous operation",
  supportTitle: "Stay underground.",
  supportLabel: "SUPPORT VLM",
  supportPaypal: "PayPal",
  supportKofi: "Ko-Fi",

  // Update overlay
  updateAvailable: "UPDATE AVAILABLE",
  updateVersionPrefix: "Version ",
  updateDefaultBody: "Install the latest Radio Velmora player build.",
  updateProgressLabel: "Update download progress",
  updateLater: "Later",
  updateInstall: "Install",
  updateCheckFailed: "Unable to check for updates.",
  updateInstallFailed: "Unable to install update.",
} as const;

export type InterfaceTexts = typeof interfaceTexts;
