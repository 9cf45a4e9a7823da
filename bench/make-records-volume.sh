#!/usr/bin/env bash
# Makes (once, cached in build/bench/) an NTFS volume of FILES small files in FOLDERS folders and
# prints its path; no driver and no root needed, so ten million files take under a minute.
#
#   bench/make-records-volume.sh FILES [FOLDERS]      (FOLDERS 10,000 unless given)
#
# The same files as make-large-volume.sh makes through ntfs-3g: folders "dirNNNNN" under the root,
# files "fileNNNNNNN.doc" spread over them in turn, file i holding i % 300 bytes of 'x' (resident),
# every third file (i % 3 == 0) deleted again. mkntfs formats a sparse image and
# make_records_volume writes the FILE records straight into its grown $MFT. The root folder's index
# lists the folders; the folders' own indexes are left empty, so the files are orphans to a reader
# that walks the indexes (ntfs-3g shows the folders empty, fls lists the files apart) and are found
# where the analysis finds them, by their parent references in the $MFT.
set -euo pipefail
cd "$(dirname "$0")/.."

[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: bench/make-records-volume.sh FILES [FOLDERS]" >&2; exit 2; }
files=$1
folders=${2:-10000}
[[ $files =~ ^[1-9][0-9]*$ && $folders =~ ^[1-9][0-9]*$ ]] || { echo "make-records-volume.sh: FILES and FOLDERS are positive numbers" >&2; exit 2; }
PATH=$PATH:/usr/sbin:/sbin  # where mkntfs lies, outside a user's path
command -v mkntfs >/dev/null || { echo "make-records-volume.sh: needs mkntfs (ntfs-3g)" >&2; exit 1; }

work=build/bench
mkdir -p "$work"
image="$work/records-${files}-${folders}.img"
if [[ ! -f "$image" ]]; then
  cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/linux -j2 --target make_records_volume >/dev/null
  # 1 KiB of $MFT for each record, a tenth more for mkntfs's own files to lie between, and the
  # 64 MiB $LogFile of a large volume with room to spare.
  size_mib=$(( (files + folders + 64) * 11 / 10 / 1024 + 256 ))
  rm -f "$image.part"
  truncate -s "${size_mib}M" "$image.part"
  # mkntfs warns that a file has no disk geometry; only a failure shows its messages.
  mkntfs -F -Q -q -c 4096 "$image.part" 2>"$image.mkntfs" || { cat "$image.mkntfs" >&2; exit 1; }
  rm -f "$image.mkntfs"
  build/linux/bench/make_records_volume "$image.part" "$files" "$folders"
  mv "$image.part" "$image"
fi
echo "$image"
