#!/usr/bin/env python3
"""Writes seeds made from the sample game: for fuzz_game (fuzz/corpus/game) the sample game's text
files (converted as the build converts them: CP932 with CRLF) and its demonstration replay, packed
as the target reads them, once for each start scene below; for fuzz_command_files one file of each
dialect behind its dialect byte; for fuzz_input_script the demonstration's input script."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[1]
GAME = ROOT / "sample" / "game"
CORPUS = ROOT / "fuzz" / "corpus"
OUT = CORPUS / "game"
# title, stage 1, event scene 1901, scene-file scene 1001, the lecture, the boss stage
START_SCENES = [9000, 1101, 1901, 1001, 9004, 1201]
# Decides on the title, fires and steers in a stage, pauses and goes on.
INPUT = b"""0 down DOWN
20 press Z 3
40 down Z
100 press LEFT 10
150 press RIGHT 10
200 press ESCAPE 2
230 press ESCAPE 2
260 press Z 3
"""


def files():
    for path in sorted(GAME.rglob("*")):
        if not path.is_file():
            continue
        name = path.relative_to(GAME).as_posix()
        data = path.read_bytes()
        if path.suffix.lower() == ".txt":
            data = data.decode("utf-8").replace("\n", "\r\n").encode("cp932")
        yield name, data


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    base = list(files())
    for scene in START_SCENES:
        parts = []
        for name, data in base:
            if name == "DataE/sbwpassign.txt":
                data += b"#rewritestartscene:%d;\r\n" % scene
            parts.append(b"@@ " + name.encode() + b"\n" + data + b"\n")
        parts.append(b"@@ input.txt\n" + INPUT)
        (OUT / f"start_{scene}.game").write_bytes(b"".join(parts))

    texts = dict(base)
    commands = CORPUS / "command_files"
    commands.mkdir(exist_ok=True)
    for dialect, name in [(0, "Image/DefineImage.txt"), (1, "Sound/DefineSound.txt"),
                          (2, "Sprite/DefineSprite.txt"), (3, "Sprite/player.txt"),
                          (3, "Sprite/title_entry0.txt"), (4, "Motion/m_shot.txt"),
                          (4, "Motion/m_boss_organ.txt"), (5, "DataE/sbwpassign.txt"),
                          (6, "DataD/Title_ObjectSetting.txt"), (7, "Object/Obj_EC.txt"),
                          (7, "Object/Obj_SC.txt")]:
        stem = name.split("/")[-1].split(".")[0]
        (commands / f"{dialect}_{stem}").write_bytes(bytes([dialect]) + texts[name])
    script = CORPUS / "input_script"
    script.mkdir(exist_ok=True)
    (script / "demo_input.txt").write_bytes((ROOT / "tests" / "sample" / "demo_input.txt").read_bytes())
    (script / "fuzz_game_input.txt").write_bytes(INPUT)


if __name__ == "__main__":
    main()
