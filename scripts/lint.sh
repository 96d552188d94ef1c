#!/usr/bin/env bash
# The configured checks: ESLint and Prettier over the page, clang-format over the tracked C and
# C++ files. Prints what is off and fails; fixes nothing (npm run format, clang-format -i do).
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
(cd page && npx eslint .) || status=1
(cd page && npx prettier --check --log-level=warn .) || status=1
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs -0 -r clang-format --dry-run --Werror ||
  status=1
exit $status
