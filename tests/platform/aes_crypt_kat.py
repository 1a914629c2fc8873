# Writes the known-answer container of aes_crypt_test.cpp with an implementation of the public
# AES Crypt v2 format independent of ours (hashlib + the "cryptography" package). Not run by the
# tests; kept so the embedded bytes can be made again: python3 aes_crypt_kat.py
import hashlib, hmac
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
pw = "Schlüssel ✓ 39".encode("utf-16-le")
piv = bytes(range(16)); siv = bytes(range(16, 32)); skey = bytes(range(32, 64))
pt = b'{\n  "obj_id": [\n    256\n  ]\n}'
d = piv + b"\0" * 16
for _ in range(8192):
    d = hashlib.sha256(d + pw).digest()
def cbc(k, iv, data):
    e = Cipher(algorithms.AES(k), modes.CBC(iv)).encryptor(); return e.update(data) + e.finalize()
rem = len(pt) % 16
body = pt + bytes([16 - rem]) * (16 - rem) if rem else pt
ext = b"CREATED_BY\0Velmar test"
out = b"AES\x02\x00" + len(ext).to_bytes(2, "big") + ext + b"\x00\x80" + bytes(128) + b"\0\0" + piv
kb = cbc(d, piv, siv + skey)
out += kb + hmac.new(d, kb, hashlib.sha256).digest()
ct = cbc(skey, siv, body)
out += ct + bytes([rem]) + hmac.new(skey, ct, hashlib.sha256).digest()
print(out.hex())
