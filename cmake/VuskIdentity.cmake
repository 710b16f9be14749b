# Who the plug-in says it is, in every format. The version is the project's own.
set(VUSK_NAME "Vusk")
set(VUSK_COMPANY "Tavisk Audio")
set(VUSK_WEBSITE "https://tavisk.audio")
set(VUSK_EMAIL "mailto:support@tavisk.audio")
set(VUSK_VERSION "${PROJECT_VERSION}")
set(VUSK_DESCRIPTION "A room-mic and overheads compressor on one knob: a 1970s British FET compressor, modded.")
set(VUSK_CLAP_ID "audio.tavisk.vusk")
set(VUSK_LV2_URI "https://tavisk.audio/lv2/vusk")
