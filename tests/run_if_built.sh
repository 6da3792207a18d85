#!/bin/sh
# run_if_built.sh NEEDED COMMAND [ARGUMENTS...]: runs the command, which needs
# the program NEEDED of the Linux build (a cross build's test of the program
# on X or against expected pictures drawn natively). While NEEDED is not built
# it says so and exits 77, which CTest reports as skipped (SKIP_RETURN_CODE).
needed=$1
shift
if [ ! -x "$needed" ]; then
    echo "$needed is not built: build the test preset first (cmake --workflow --preset test) for this test" >&2
    exit 77
fi
exec "$@"
