"""The kit's tone batch (tools/datakit/media.py): a tone asked for by several
files is made once and copied, and each file holds what a tone made on its
own would."""
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "datakit"))

import media  # noqa: E402


class ToneBatchTest(unittest.TestCase):
    def test_each_file_holds_its_own_pitch_and_length(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            asked = {"a.wma": (880, 0.5), "b.wma": (990, 0.5), "c.wma": (880, 0.5), "d.wma": (880, 0.75)}
            with media.batch():
                for name, (frequency, seconds) in asked.items():
                    media.tone(folder / name, frequency, seconds)
                    self.assertTrue(media.queued(folder / name))
            alone = folder / "alone"
            alone.mkdir()
            for name, (frequency, seconds) in asked.items():
                media.tone(alone / name, frequency, seconds)
            for name in asked:
                self.assertEqual((folder / name).read_bytes(), (alone / name).read_bytes(), name)
            data = {name: (folder / name).read_bytes() for name in asked}
            self.assertEqual(data["a.wma"], data["c.wma"])
            self.assertNotEqual(data["a.wma"], data["b.wma"])
            self.assertNotEqual(data["a.wma"], data["d.wma"])


if __name__ == "__main__":
    unittest.main()
