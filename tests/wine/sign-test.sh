#!/usr/bin/env bash
# An installer signed after building, as authors sign theirs (Authenticode, osslsigncode):
#   sign-test.sh BUILD DRIVER POINTWRIGHT INSTALLER PAGES
# makes a self-signed code-signing certificate, signs INSTALLER, verifies the signature, then
# installs the signed installer under Wine (install-test.sh) and checks that the files
# installed are byte for byte the cursors of the unsigned INSTALLER.
set -uo pipefail

build=$1 driver=$2 pointwright=$3 installer=$4 pages=$5
here=$(cd "$(dirname "$0")" && pwd)
work="$build/wine/sign-test"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Fernhold Test Author" \
  -addext "keyUsage=digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/author.key" -out "$work/author.crt" >"$work/openssl.log" 2>&1 \
  || { cat "$work/openssl.log"; fail "openssl could not make the test certificate"; }
osslsigncode sign -certs "$work/author.crt" -key "$work/author.key" -h sha256 \
  -n "Test Library" -i "https://example.org/fernhold" \
  -in "$installer" -out "$work/signed.exe" >"$work/sign.log" 2>&1 \
  || { cat "$work/sign.log"; fail "osslsigncode could not sign the installer"; }
osslsigncode verify -CAfile "$work/author.crt" -in "$work/signed.exe" >"$work/verify.log" 2>&1 \
  || { cat "$work/verify.log"; fail "the signature does not verify"; }
grep -q "Signature verification: ok" "$work/verify.log" || { cat "$work/verify.log"; fail "no verified signature"; }
echo "signed and verified: $work/signed.exe"
# The signature goes after the package, which stays as it was, byte for byte.
size=$(stat -c %s "$installer")
[ "$(stat -c %s "$work/signed.exe")" -gt "$size" ] || fail "nothing was appended"
cmp -s <(tail -c +76801 "$installer") <(head -c "$size" "$work/signed.exe" | tail -c +76801) \
  || fail "signing changed the package"

"$here/install-test.sh" "$build" "$driver" "$pointwright" "$work/signed.exe" "$pages" signed-install \
  >"$work/install.log" 2>&1
status=$?
cat "$work/install.log"
[ $status -eq 0 ] || fail "the signed installer did not install (status $status)"
folder=$(sed -n 's/^installed into //p' "$work/install.log" | tail -n 1)
[ -d "$folder" ] || fail "no installed folder"

"$pointwright" extract "$installer" "$work/unsigned" >/dev/null || fail "pointwright extract of the unsigned installer failed"
(cd "$work/unsigned" && find . -maxdepth 1 -type f \( -name '*.cur' -o -name '*.ani' \) | LC_ALL=C sort) >"$work/unsigned.list"
(cd "$folder" && find . -maxdepth 1 | sed 1d | LC_ALL=C sort) >"$work/installed.list"
diff -u "$work/unsigned.list" "$work/installed.list" || fail "the signed installer installed other files"
while IFS= read -r name; do
  cmp -s "$work/unsigned/$name" "$folder/$name" || fail "$name differs from the unsigned installer's"
done <"$work/unsigned.list"
echo "the signed installer installed the unsigned one's $(wc -l <"$work/unsigned.list") cursor files byte for byte"
