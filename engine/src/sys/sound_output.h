// Whether a real sound device can open at all, judged from what the system shows before SDL is
// asked. On a machine with neither a sound card nor a sound server, SDL's ALSA backend starts,
// fails to open a device and then takes a tenth of a second to shut down before the silent
// driver can take over: the program would wait for nothing at every start.
#pragma once

#include <string>

namespace eng::sound_output {

struct Signs {
    bool driverChosen = false;    // SDL_AUDIODRIVER set by the user: try what they asked for
    bool serverNamed = false;     // PULSE_SERVER set
    bool serverSocket = false;    // a PulseAudio or PipeWire socket exists
    bool soundDevices = false;    // /dev/snd has entries, or an OSS /dev/dsp exists
    bool alsaConfigured = false;  // an ALSA configuration may route sound elsewhere
};

// False only when every sign says no device can open.
bool realDevicePossible(const Signs& s);

// The signs of this machine (environment variables and a few paths).
Signs read();

}  // namespace eng::sound_output
