#!/usr/bin/env bash
# The PostgreSQL extension's benchmark on a server of its own (scripts/pg_server.sh: a
# temporary cluster with the built extension, removed afterwards): ds_getfield against
# split_part and ss_fetchitem against get_byte arithmetic, serial and parallel
# (bench/pg_bench.py). The server gets shared buffers that hold the tables, so the scans
# read memory, not the file system.
#   bench/pg_bench.sh [BUILD_DIR] [ROWS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pg_server.sh
pg_missing() { echo "pg_bench: $1" >&2; exit 1; }
pg_server_prepare "${1:-build}"
pg_server_install
pg_server_start shared_buffers=1GB max_worker_processes=8 max_parallel_workers=8
pg_run env TALLOW_PG_HOST="$pg_socket" /usr/bin/python3 bench/pg_bench.py "${2:-1000000}" "${3:-9}"
pg_server_stop
