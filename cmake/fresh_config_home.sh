#!/bin/sh
# fresh_config_home.sh <parent> <program> [args...]
# Runs one test program with $XDG_CONFIG_HOME pointing at a new, empty folder
# below <parent> (and $XDG_DATA_HOME at one inside it), and removes that folder
# when the program ends. CTest runs
# every test case this way, so no case sees settings another one wrote.
parent=$1
shift
mkdir -p "$parent" || exit 1
home=$(mktemp -d "$parent/run-XXXXXX") || exit 1
XDG_CONFIG_HOME=$home XDG_DATA_HOME=$home/data "$@"
status=$?
rm -rf "$home"
exit $status
