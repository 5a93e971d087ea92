#!/usr/bin/env bash
# The four-peer soak: copies of the game A (host), B, C and D on 127.0.0.1, each behind a relay
# that loses, duplicates, reorders and delays datagrams, play 20,000 ticks of the demo skirmish
# with two computer players while robots give orders. D is killed at 8,000, C's link is out for
# 3 s at 11,000, a late joiner E is removed by the host at 12,000 and the host A is killed at
# 14,000, after which B hosts. Prints, per peer, the ticks reached and ticks per second, the
# lock-step's figures and the relay's faults, the events, the wall time against the same ticks
# single-player, and "hashes equal on all peers through 20000 ticks", or the path of the
# desync report. The logs stay in build/net-soak (ORVANTA_SOAK_LOGS).
# ORVANTA_SOAK_TICKS sets the game's length (the events keep their places in it),
# ORVANTA_SOAK_DESYNC="tick player" has C change that player's money at that tick, ORVANTA_GAME
# names a game binary to run instead of the one built here.
source "$(dirname "$0")/common.sh"
install_missing_packages
build_preset default net_tests orvanta make_demo_data
export ORVANTA_SOAK_TICKS="${ORVANTA_SOAK_TICKS:-20000}"
export ORVANTA_SOAK_SCHEDULE=1
export ORVANTA_SOAK_REFERENCE=1
export ORVANTA_SOAK_LOGS="${ORVANTA_SOAK_LOGS:-$PWD/build/net-soak}"
[ -n "${ORVANTA_GAME:-}" ] && export ORVANTA_SOAK_GAME="$ORVANTA_GAME"
exec build/default/tests/net_tests --gtest_filter='SoakTest.FourPeers*' --gtest_brief=1
