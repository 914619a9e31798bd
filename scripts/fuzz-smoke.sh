#!/usr/bin/env bash
# A short run of every fuzz target, as part of the test command.
exec bash "$(dirname "$0")/fuzz.sh" "${KQM_FUZZ_SECONDS:-20}"
