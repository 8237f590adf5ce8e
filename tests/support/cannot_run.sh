#!/bin/sh
# Stands in for a test whose tool is missing at configure time, so the test is still
# registered: skipped (77) on a developer's partial machine, failed where every tool must
# be there (CI=true, or FILTRESP_NO_SKIPS=1 from make test), as skips.h decides for the
# test programs.
echo "$1"
if [ "${CI:-}" = true ] || [ "${FILTRESP_NO_SKIPS:-}" = 1 ]; then
  echo "a skip fails where every tool must be there (CI=true or make test)"
  exit 1
fi
exit 77
