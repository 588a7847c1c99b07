#!/usr/bin/env python3
"""A hostile stand-in for the game's web service, for measuring the window against it.

Serves the service layout of assets/service (root + api version + /config.txt and
/promote.txt, the promotions' pictures under /pics/) on 127.0.0.1 only, in one hostile mode:

  sample             the sample service itself, with pictures on this server (the reference)
  long-message       a promotion whose message is 120 KB of words
  gif-bomb           a GIF whose screen is 16x16 and whose one frame is 10000x10000
  jpeg-desync        a JPEG with a standalone marker before its frame header: a check that
                     reads a length after every marker lands on a decoy 16x16 frame header,
                     the decoder reads the real 8000x8000 one
  many-pictures      150 promotions, each with its own picture of about 4 MB (random pixels)
  deep-json          both documents nest 120,000 lists deep (under the 256-KiB document cap)
  huge-friends       the sample service, and a 26,000-friend social/friends.json (under its
                     1-MiB cap) with a logged-in session written into --data-dir
  slow               every answer trickles a few bytes at a time (well past the time-outs)
  never-answers      reads the request and never answers
  big-body           claims a 2-GiB body and sends zeros until the client hangs up
  gzip-bomb          every answer is gzip-encoded: 1 GiB of zeros in about 1 MiB
  redirect-private   every answer redirects to a private (10/8) or link-local (169.254/16)
                     address; run it where such addresses are unreachable
  duplicate-rewards  100 entries of one package, another with a negative rewardValue

The server prints "port N" on standard output once it listens (--port 0, the default, takes a
free port). --delay-ms holds back the start of every answer, so what arrives lands after the
window's warm-up. Standard library only.
"""

import argparse
import http.server
import json
import os
import random
import socketserver
import struct
import sys
import threading
import time
import zlib
from pathlib import Path

MODES = [
    "sample", "long-message", "gif-bomb", "jpeg-desync", "many-pictures", "deep-json",
    "huge-friends", "slow", "never-answers", "big-body", "gzip-bomb", "redirect-private",
    "duplicate-rewards",
]

REPO = Path(__file__).resolve().parent.parent
SERVICE = REPO / "assets" / "service"

MESSAGE_BYTES = 120 * 1024          # long-message
GIF_SCREEN, GIF_FRAME = 16, 10000   # gif-bomb: declared screen side, real frame side
JPEG_SIDE, JPEG_DECOY = 8000, 16    # jpeg-desync: real frame side, the decoy's side
MANY_PROMOTES = 150                 # many-pictures
MANY_SIDE = 1000                    # pixels a side of each: 1000*1000*4 bytes of noise
JSON_DEPTH = 120_000                # deep-json
FRIENDS = 26_000                    # huge-friends
DUPLICATES = 100                    # duplicate-rewards
BIG_BODY = 2 << 30                  # big-body: the length claimed
GZIP_ZEROS = 1 << 30                # gzip-bomb: bytes the body inflates to
TRICKLE_BYTES, TRICKLE_EVERY_S = 4, 0.5  # slow: 8 bytes a second


# ---------------------------------------------------------------- pictures made here

def png(width, height, rgba_rows):
    """A PNG of 8-bit RGBA rows (each row without its filter byte)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + row for row in rgba_rows)
    # Noise does not compress: level 1 keeps making it quick.
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def small_png(seed):
    """A plain 400x240 picture, the size the sample promotions ask for."""
    rng = random.Random(seed)
    colour = bytes([rng.randrange(256), rng.randrange(256), rng.randrange(256), 255])
    row = colour * 400
    return png(400, 240, [row] * 240)


def noise_png(side, seed):
    """side x side pixels of noise: about side*side*4 bytes however it is compressed."""
    rng = random.Random(seed)
    data = rng.randbytes(side * side * 4)
    return png(side, side, [data[y * side * 4:(y + 1) * side * 4] for y in range(side)])


def gif_lzw_zeros(pixels, min_code_size=8):
    """The LZW codes of `pixels` pixels of colour 0, packed as a GIF's code stream.

    After a clear code the k-th code (from 0) stands for k+1 pixels (each the entry the
    decoder is just adding), so a run of n pixels takes about sqrt(2n) codes; a clear comes
    before the table is full. The code width follows the decoder's: it grows when the next
    free entry reaches 2**width.
    """
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    first_free = end + 1
    out, acc, bits = bytearray(), 0, 0

    def put(code, width):
        nonlocal acc, bits
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    def width_for(next_free):
        return min(12, max(min_code_size + 1, next_free.bit_length()))

    left = pixels
    width = min_code_size + 1  # the decoder's code width now
    while left > 0:
        put(clear, width)  # read at the width the codes before it had
        k = 0
        while left > 0 and first_free + k < 4000:
            width = width_for(first_free + max(k - 1, 0))  # the decoder's, before code k
            run = min(k + 1, left)
            code = 0 if run == 1 else first_free + run - 2
            put(code, width)
            left -= run
            k += 1
        width = width_for(first_free + max(k - 1, 0))  # after code k-1
    put(end, width)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif_bomb():
    codes = gif_lzw_zeros(GIF_FRAME * GIF_FRAME)
    blocks = b"".join(bytes([len(codes[i:i + 255])]) + codes[i:i + 255]
                      for i in range(0, len(codes), 255)) + b"\x00"
    return (b"GIF89a" + struct.pack("<HHBBB", GIF_SCREEN, GIF_SCREEN, 0x80, 0, 0)  # 2 colours
            + b"\x00\x00\x00\xff\xff\xff"
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, GIF_FRAME, GIF_FRAME, 0)
            + b"\x08" + blocks + b"\x3b")


def jpeg_desync():
    """A baseline greyscale JPEG of JPEG_SIDE^2 whose every 8x8 block is flat grey.

    Right after the start marker stands a restart marker (standalone: no length). A check
    that reads a length after it takes the next marker's bytes FF C0 as 65472 and jumps
    to a decoy frame header hidden in a comment the decoder skips.
    """
    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
    head = b"\xff\xd8" + b"\xff\xd0"
    head += segment(0xC0, struct.pack(">BHHB", 8, JPEG_SIDE, JPEG_SIDE, 1) + b"\x01\x11\x00")
    head += segment(0xDB, b"\x00" + b"\x01" * 64)
    one_code = bytes([1] + [0] * 15) + b"\x00"  # one code of one bit: symbol 0
    head += segment(0xC4, b"\x00" + one_code)    # DC: difference category 0
    head += segment(0xC4, b"\x10" + one_code)    # AC: end of block
    decoy_at = 2 + 2 + 0xFFC0                    # where the misled check looks next
    decoy = segment(0xC0, struct.pack(">BHHB", 8, JPEG_DECOY, JPEG_DECOY, 1) + b"\x01\x11\x00")
    comment_start = len(head) + 4
    pad = decoy_at - comment_start
    assert pad >= 0
    comment = b"\x00" * pad + decoy
    comment += b"\x00" * (65533 - len(comment))
    head += segment(0xFE, comment)
    scan = segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    blocks = (JPEG_SIDE // 8) ** 2
    data = b"\x00" * (blocks * 2 // 8)  # two zero bits a block: DC 0, end of block
    return head + scan + data + b"\xff\xd9"


# ---------------------------------------------------------------- documents

def sample_promotes(base):
    doc = json.loads((SERVICE / "promote.txt").read_text())
    for p in doc["promotes"]:
        p["featureUrl"] = base + "/pics/" + p["featureUrl"].rsplit("/", 1)[-1]
    return doc


def promote(base, package, picture, message="", reward_type=2, reward_value=50):
    return {"type": 0, "package": package, "featureUrl": base + "/pics/" + picture,
            "featureWidth": 400, "featureHeight": 240, "message": message,
            "rewardType": reward_type, "rewardValue": reward_value,
            "rewardMessage": "Thank you for installing it."}


def long_message():
    words = "marbles roll along the chain to the hole and three of a colour explode "
    text = (words * (MESSAGE_BYTES // len(words) + 1))[:MESSAGE_BYTES]
    return text.rstrip()


def deep_json(member):
    return '{"' + member + '": ' + "[" * JSON_DEPTH + "]" * JSON_DEPTH + "}"


def write_friends(data_dir):
    social = Path(data_dir) / "social"
    social.mkdir(parents=True, exist_ok=True)
    letters = "abcdefghijklmnopqrstuvwxyz"
    digits = "0123456789" + letters

    def short_id(i):  # three base-36 digits: short enough to keep the file under 1 MiB
        return digits[i // 1296 % 36] + digits[i // 36 % 36] + digits[i % 36]
    friends = [{"id": short_id(i), "name": letters[i % 26].upper() + letters[i // 26 % 26],
                "picture": ""} for i in range(FRIENDS)]
    doc = {"me": {"id": "local-player", "name": "Player One", "picture": ""}, "friends": friends}
    text = json.dumps(doc, separators=(",", ":"))
    assert len(text) < 1 << 20, len(text)
    (social / "friends.json").write_text(text)
    (social / "session.json").write_text(json.dumps({"loggedIn": True, "user": "local-player"}))


class Content:
    """What a mode serves: documents (bytes) and pictures (name -> bytes)."""

    def __init__(self, mode, base, data_dir):
        self.mode = mode
        self.pictures = {}
        config = (SERVICE / "config.txt").read_bytes()
        promotes = sample_promotes(base)
        for name in ("promo_gems.png", "promo_boats.png"):
            self.pictures[name] = (SERVICE / "pics" / name).read_bytes()
        if mode == "long-message":
            promotes = {"promotes": [promote(base, "org.orbrail.sample.Long", "promo_gems.png",
                                             long_message())]}
        elif mode == "gif-bomb":
            self.pictures["bomb.gif"] = gif_bomb()
            promotes = {"promotes": [promote(base, "org.orbrail.sample.Gif", "bomb.gif", "A GIF")]}
        elif mode == "jpeg-desync":
            self.pictures["desync.jpg"] = jpeg_desync()
            promotes = {"promotes": [promote(base, "org.orbrail.sample.Jpeg", "desync.jpg",
                                             "A JPEG")]}
        elif mode == "many-pictures":
            picture = noise_png(MANY_SIDE, 1)
            items = []
            for i in range(MANY_PROMOTES):
                name = "many_%03d.png" % i
                self.pictures[name] = picture
                items.append(promote(base, "org.orbrail.sample.Many%03d" % i, name,
                                     "Promotion %d" % i))
            promotes = {"promotes": items}
        elif mode == "deep-json":
            config = deep_json("adUnitIds").encode()
            promotes = deep_json("promotes")
        elif mode == "huge-friends":
            if data_dir is None:
                sys.exit("hostile_service: huge-friends writes into --data-dir; give one")
            write_friends(data_dir)
        elif mode == "duplicate-rewards":
            items = [promote(base, "org.orbrail.sample.Twice", "promo_gems.png", "Again",
                             2, 50) for _ in range(DUPLICATES)]
            items.append(promote(base, "org.orbrail.sample.Negative", "promo_boats.png",
                                 "Negative", 2, -1000000))
            promotes = {"promotes": items}
        self.config = config
        self.promotes = promotes.encode() if isinstance(promotes, str) else (
            json.dumps(promotes, indent=1).encode())


# ---------------------------------------------------------------- serving

def gzip_bomb():
    """A gzip member of GZIP_ZEROS zero bytes."""
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = bytes(1 << 20)
    parts = [z.compress(block) for _ in range(GZIP_ZEROS // len(block))]
    parts.append(z.flush())
    return b"".join(parts)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "hostile"

    def log_message(self, fmt, *args):
        sys.stderr.write("hostile_service: %s %s\n" % (self.address_string(), fmt % args))

    def body_for(self, path):
        """The normal answer to path: (status, content type, bytes) or None."""
        s = self.server
        api = s.api.strip("/")
        root = "/" + api if api else ""
        if path == root + "/config.txt":
            return "text/plain", s.content.config
        if path == root + "/promote.txt":
            return "text/plain", s.content.promotes
        if path.startswith("/pics/"):
            name = path[len("/pics/"):]
            if name in s.content.pictures:
                return "image/" + name.rsplit(".", 1)[-1], s.content.pictures[name]
            friend = SERVICE / "pics" / name
            if "/.." not in "/" + name and friend.is_file():
                return "image/png", friend.read_bytes()
        if path == "/" or path == root + "/":
            return "text/plain", b"ok\n"
        return None

    def do_GET(self):
        s = self.server
        path = self.path.split("?", 1)[0]
        if s.delay > 0:
            time.sleep(s.delay)
        mode = s.content.mode
        if mode == "never-answers":
            # Holds the connection open, answering nothing, until the client gives up.
            while not s.stopping.wait(1.0):
                pass
            return
        if mode == "redirect-private":
            target = ("http://169.254.169.254/latest/meta-data/" if path.endswith("promote.txt")
                      else "http://10.0.0.1" + path)
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        found = self.body_for(path)
        if found is None:
            self.send_error(404)
            return
        kind, body = found
        try:
            if mode == "big-body":
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(BIG_BODY))
                self.end_headers()
                zeros, sent = bytes(1 << 16), 0
                while sent < BIG_BODY and not s.stopping.is_set():
                    self.wfile.write(zeros)
                    sent += len(zeros)
                return
            if mode == "gzip-bomb":
                body = s.bomb
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if mode == "slow":
                for i in range(0, len(body), TRICKLE_BYTES):
                    if s.stopping.wait(TRICKLE_EVERY_S):
                        return
                    self.wfile.write(body[i:i + TRICKLE_BYTES])
                    self.wfile.flush()
                return
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client hung up: what a bounded client does


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--mode", required=True, choices=MODES)
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    parser.add_argument("--api", default="", help="the serviceApiVersion the documents are under")
    parser.add_argument("--data-dir", help="the game's data folder (huge-friends writes there)")
    parser.add_argument("--delay-ms", type=int, default=0,
                        help="milliseconds before each answer starts")
    parser.add_argument("--write-sample", metavar="DIR",
                        help="write the mode's pictures into DIR and exit (for inspecting them)")
    args = parser.parse_args()

    server = Server(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]
    base = "http://127.0.0.1:%d" % port
    server.content = Content(args.mode, base, args.data_dir)
    server.api = args.api
    server.delay = args.delay_ms / 1000.0
    server.stopping = threading.Event()
    server.bomb = gzip_bomb() if args.mode == "gzip-bomb" else b""
    if args.write_sample:
        out = Path(args.write_sample)
        out.mkdir(parents=True, exist_ok=True)
        for name, data in server.content.pictures.items():
            (out / name).write_bytes(data)
        (out / "config.txt").write_bytes(server.content.config)
        (out / "promote.txt").write_bytes(server.content.promotes)
        return
    print("port %d" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
