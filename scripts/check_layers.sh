#!/usr/bin/env bash
# Fails when an #include crosses a layer the wrong way:
#   common < foundation < members < reporting, tools, report_editor < app
# - a folder includes nothing of a higher folder, nor of a folder of its own rank (reporting, tools and
#   report_editor do not include each other);
# - nothing outside app/ includes the windows of another subsystem;
# - <subsystem>/logic/ includes no windows (no */windows/ header, no common/ui/, no grid widget or grid
#   printer, no QtWidgets or QtPrintSupport header);
# - the model libraries of common/ (everything but common/ui/ and the grid's GridWidget and GridPrinter)
#   include nothing of common/ui/, no grid widget or printer and no QtWidgets or QtPrintSupport header:
#   they are built on Qt Gui only (the configuration checks the links of the same libraries).
# tests/ and bench/ may include everything. Usage: scripts/check_layers.sh [SOURCE_ROOT]
# The crossings listed in scripts/layer_exceptions.txt are known and still to be removed: they are
# printed, but only a new crossing fails the check.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# The headers of Qt's widget modules, by name (<QWidget>, <QPrinter>...).
qt_widget_headers=""
for dir in /usr/include/*/qt6 /usr/include/qt6 /usr/lib/qt6/include; do
  for module in QtWidgets QtPrintSupport; do
    [ -d "$dir/$module" ] && qt_widget_headers+=$'\n'"$(ls "$dir/$module")"
  done
done
if [ -z "$qt_widget_headers" ]; then
  echo "check_layers: the Qt headers were not found; install qt6-base-dev first" >&2
  exit 2
fi
known=""
[ -f scripts/layer_exceptions.txt ] && known="$(grep -v '^#' scripts/layer_exceptions.txt || true)"
git ls-files -- '*.h' '*.cpp' | xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' |
  awk -v widgetHeaders="$qt_widget_headers" -v knownCrossings="$known" '
    function rank(folder) {
      if (folder == "common") return 0
      if (folder == "foundation") return 1
      if (folder == "members") return 2
      if (folder == "reporting" || folder == "tools" || folder == "report_editor") return 3
      if (folder == "app") return 4
      return -1
    }
    function report(file, text) {
      if ((file ": " text) in known) { print "known: " file ": " text > "/dev/stderr"; return }
      print file ": " text > "/dev/stderr"; problems++
    }
    BEGIN {
      n = split(widgetHeaders, names, "\n"); for (i = 1; i <= n; i++) if (names[i] != "") widget[names[i]] = 1
      n = split(knownCrossings, lines, "\n"); for (i = 1; i <= n; i++) if (lines[i] != "") known[lines[i]] = 1
    }
    {
      colon = index($0, ":"); file = substr($0, 1, colon - 1); line = substr($0, colon + 1)
      top = file; sub(/\/.*/, "", top); own = rank(top)
      if (own < 0) next
      logic = file ~ /\/logic\// ||
        (top == "common" && file !~ /^common\/ui\// && file !~ /^common\/grid\/(Grid(Widget|Printer)|BoundGrid)\./)
      target = line; sub(/^[^<"]*[<"]/, "", target); sub(/[>"].*$/, "", target)
      if (line ~ /"/) {
        other = target; sub(/\/.*/, "", other); theirs = rank(other)
        if (theirs < 0) next
        if (other != top && theirs >= own) report(file, "includes " target " of a higher or peer layer")
        else if (other != top && top != "app" && target ~ /\/windows\//) report(file, "includes " target ", another subsystem'"'"'s windows")
        else if (logic && (target ~ /\/windows\// || target ~ /^common\/ui\// || target ~ /^common\/grid\/(Grid(Widget|Printer)|BoundGrid)\.h$/))
          report(file, "logic includes the window header " target)
      } else if (logic && (target in widget)) {
        report(file, "logic includes the Qt widget header <" target ">")
      }
    }
    END {
      if (problems > 0) { print "check_layers: " problems " include(s) cross a layer the wrong way" > "/dev/stderr"; exit 1 }
      print "check_layers: every include follows the layers"
    }'
