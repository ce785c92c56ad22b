# Faults put into the charge service's shared files in a private system root
# ($TOVRIN_SYSROOT), sourced by the fault test and the fault benchmark:
#   . fault-parts.sh; fault_status stale|absent|truncated|huge|fifo
# Functions: fault_status KIND, fault_config_unreadable, fault_config LIMIT,
# fault_history_many, fault_history_huge MAC_SECONDS, fault_history_unreadable.

fault_data="$TOVRIN_SYSROOT/Library/Application Support/Tovrin"

# Replaces status.json, whatever it is now, by:
#   stale      a whole status two simulated minutes old (the service stopped)
#   absent     nothing
#   truncated  the first 40 bytes of a fresh one
#   huge       a fresh one padded to 100 MB (sparse)
#   fifo       a named pipe nobody writes
fault_status() { # kind [mac seconds now]
  local file="$fault_data/status.json" now=${2:-$(date +%s)} fresh
  fresh="{\"ts\":$now,\"state\":\"hold\",\"pct\":62,\"plugged\":true}"
  rm -rf "$file"
  case $1 in
    stale) echo "{\"ts\":$((now - 120)),\"state\":\"hold\",\"pct\":62,\"plugged\":true}" >"$file" ;;
    absent) ;;
    truncated) printf '%s' "${fresh:0:40}" >"$file" ;;
    huge) printf '%s' "$fresh" >"$file" && truncate -s 100M "$file" ;;
    fifo) mkfifo "$file" ;;
    *) echo "fault_status: unknown kind $1" >&2; return 2 ;;
  esac
}

# config.json as a named pipe: opening it for reading would wait for a writer.
fault_config_unreadable() {
  rm -rf "$fault_data/config.json"
  mkfifo "$fault_data/config.json"
}

fault_config() { # limit
  rm -rf "$fault_data/config.json"
  echo "{\"limit\":$1}" >"$fault_data/config.json"
}

# Ten thousand day files, each one reading, one a day back from 1990.
fault_history_many() {
  mkdir -p "$fault_data/history"
  /usr/bin/python3 - "$fault_data/history" <<'PY'
import datetime, os, sys
day = datetime.date(1990, 1, 1)
for _ in range(10000):
    t = int(datetime.datetime(day.year, day.month, day.day, 12).timestamp())
    with open(os.path.join(sys.argv[1], f"{day.isoformat()}.jsonl"), "w") as f:
        f.write(f'{{"ct":300,"g":true,"p":61,"s":"allow","t":{t}}}\n')
    day -= datetime.timedelta(days=1)
PY
}

# Today's day file (by the simulated Mac's clock, local time) at 1 GB: one
# reading, then zeros (sparse).
fault_history_huge() { # mac seconds now
  local file
  file="$fault_data/history/$(date -d "@$1" +%F).jsonl"
  mkdir -p "$fault_data/history"
  echo "{\"ct\":300,\"g\":true,\"p\":62,\"s\":\"hold\",\"t\":$1}" >"$file"
  truncate -s 1G "$file"
}

# Yesterday's and the day before's files as a pipe and a directory, and the
# third day back not UTF-8.
fault_history_unreadable() { # mac seconds now
  mkdir -p "$fault_data/history"
  rm -rf "$fault_data/history/$(date -d "@$(($1 - 86400))" +%F).jsonl"
  mkfifo "$fault_data/history/$(date -d "@$(($1 - 86400))" +%F).jsonl"
  mkdir -p "$fault_data/history/$(date -d "@$(($1 - 2 * 86400))" +%F).jsonl"
  printf '\xff\xfe{"t":%d}\n' "$(($1 - 3 * 86400))" >"$fault_data/history/$(date -d "@$(($1 - 3 * 86400))" +%F).jsonl"
}
