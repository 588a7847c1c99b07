import json, math, struct, zlib, random
first = ["Ada","Bruno","Clara","Dmitri","Elena","Farid","Greta","Hugo","Ines","Jonas","Kira","Lorenzo",
 "Maya","Niko","Olga","Pablo","Quinn","Rosa","Sami","Tilda","Umar","Vera","Wim","Xenia","Yusuf","Zoe",
 "Anton","Bea","Cyril","Dalia","Emil","Fenna","Gus","Hana","Ivo","Juno","Karel","Lena","Milo","Nora",
 "Otto","Pia","Rafa","Sina","Teo","Ulla","Vito","Wanda","Yara","Zeno"]
last = ["Marble","Rolling","Pebble","Orbit","Glass","Bead","Spinner","Chain","Hollow","Ridge","Bounce","Comet"]
random.seed(7)
friends = []
for i in range(95):
    name = f"{first[i % len(first)]} {last[(i * 7) % len(last)]}"
    friends.append({"id": f"sample-friend-{i+1:02d}", "name": name,
                    "picture": f"http://127.0.0.1:8765/pics/friends/face{(i % 12) + 1:02d}.png"})
doc = {"me": {"id": "local-player", "name": "Player One",
              "picture": "http://127.0.0.1:8765/pics/friends/me.png"},
       "friends": friends}
open("assets/social/friends.json", "w").write(json.dumps(doc, indent=1) + "\n")

def png(path, w, h, px):
    raw = b"".join(b"\0" + bytes(px[y*w*4:(y+1)*w*4]) for y in range(h))
    def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

palette = [(231,111,81),(42,157,143),(233,196,106),(38,70,83),(244,162,97),(131,56,236),
           (58,134,255),(255,0,110),(6,214,160),(17,138,178),(239,71,111),(255,209,102),(90,90,200)]
skins = [(255,219,172),(241,194,125),(224,172,105),(198,134,66),(141,85,36)]
def face(path, bg, skin, hair):
    w = h = 100
    px = bytearray(w*h*4)
    for y in range(h):
        for x in range(w):
            u, v = (x + 0.5) / 50 - 1, 1 - (y + 0.5) / 50
            c = (*bg, 255)
            if u*u + v*v > 1: c = (0,0,0,0)
            else:
                if (u)**2 + (v + 1.05)**2 < 0.62**2: c = (*hair, 255)
                head = u*u/0.30**2 + (v-0.12)**2/0.36**2
                if head < 1: c = (*skin, 255)
                if head < 1 and v > 0.3 and head > 0.55: c = (*hair, 255)
                for ex in (-0.12, 0.12):
                    if (u-ex)**2 + (v-0.16)**2 < 0.045**2: c = (40,30,30,255)
                if abs(u) < 0.12 and -0.02 < v < 0.02 + 0 and head < 1: c = (170,60,60,255)
            px[(y*w+x)*4:(y*w+x)*4+4] = bytes(c)
    png(path, w, h, px)
for i in range(12):
    face(f"assets/service/pics/friends/face{i+1:02d}.png", palette[i], skins[i % 5], palette[(i+5) % 12])
face("assets/service/pics/friends/me.png", palette[12], skins[1], (60,40,20))
