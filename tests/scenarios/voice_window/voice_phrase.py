# SPDX-License-Identifier: GPL-3.0-or-later
"""The phrase Ann says (phrase.wav, spoken by espeak-ng), her microphone's input for SDL's disk
driver (said.raw, written by the voice-heard.py given: the phrase over and over for the seconds
given, however late a loaded machine lets her talk) and Bob's silent microphone (silence.raw), in
the scenario's folder."""
import subprocess
import sys

heard_tool, seconds = sys.argv[1], sys.argv[2]
subprocess.run(["espeak-ng", "-v", "en", "-w", "phrase.wav", "Enemy tanks approaching from the north, hold the bridge"],
               check=True)
subprocess.run([sys.executable, heard_tool, "capture", "phrase.wav", "said.raw", seconds], check=True)
open("silence.raw", "wb").close()
