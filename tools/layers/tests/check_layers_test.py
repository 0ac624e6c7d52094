"""The layer check on a small tree: what it names and what it lets pass."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_layers  # noqa: E402


class LayerCheck(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp(prefix="layers")
        self.addCleanup(shutil.rmtree, root)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as fh:
                fh.write(text)
        return root

    def run_check(self, root):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layers.main(["--root", root])
        return status, out.getvalue()

    def test_each_back_edge_is_named_and_fails(self):
        root = self.tree({
            "Pavimo60/company/Company.h": "",
            "PavimoDB60/PvDatabase.h": "",
            "Pavimo60/records/TxnRecord.cpp":
                '#include "Pavimo60/records/TxnRecord.h"\n#include "Pavimo60/company/Company.h"\n',
            "Pavimo60/records/TxnRecord.h": "",
            "Pavimo60/dbwriter/RowWriter.cpp": '// note\n  #  include "PavimoDB60/PvDatabase.h"\n',
        })
        status, out = self.run_check(root)
        self.assertEqual(status, 1)
        self.assertIn("Pavimo60/records/TxnRecord.cpp:2: back edge: includes Pavimo60/company/Company.h "
                      "(layer pavimo60-domain above pavimo60-records)", out)
        self.assertIn("Pavimo60/dbwriter/RowWriter.cpp:2: back edge: includes PavimoDB60/PvDatabase.h", out)
        self.assertIn("2 back edge(s)", out)

    def test_downward_peer_local_and_test_includes_pass(self):
        root = self.tree({
            "platform/runtime/Variant.h": "",
            "Pavimo60/session/xmlBldr.h": '#include "platform/runtime/Variant.h"\n',
            "Pavimo60/enums/PVEnum.cpp": '#include "Pavimo60/session/xmlBldr.h"\n',
            "Pavimo60/session/Start.cpp": '#include "Pavimo60/enums/PVEnum.h"\n',
            "Pavimo60/enums/PVEnum.h": "",
            "Pavimo60/sales/Invoice.h": '#include "Pavimo60/accounts/Account.h"\n#include "Local.inc"\n',
            "Pavimo60/sales/Local.inc": "",
            "Pavimo60/accounts/Account.h": '#include "Pavimo60/sales/Invoice.h"\n',
            # A test drives what its executable links, whatever its layer.
            "Pavimo60/records/tests/EngineTest.cpp": '#include "dunmere_rt/Main.h"\n',
            "bench/Populate.cpp": '#include "Pavimo60/records/tests/Fixture.h"\n',
            "Pavimo60/records/tests/Fixture.h": "",
            "dunmere_rt/Main.h": '#include "tools/missing/Gone.h"\n',
        })
        status, out = self.run_check(root)
        self.assertEqual(status, 0, out)
        self.assertIn("no back edge", out)

    def test_a_library_source_may_not_include_a_test_file(self):
        root = self.tree({
            "Pavimo60/records/tests/Fixture.h": "",
            "Pavimo60/records/Engine.cpp": '#include "Pavimo60/records/tests/Fixture.h"\n',
        })
        status, out = self.run_check(root)
        self.assertEqual(status, 1)
        self.assertIn("Pavimo60/records/Engine.cpp:1: back edge: includes Pavimo60/records/tests/Fixture.h "
                      "(layer tests above pavimo60-records)", out)

    def test_the_longest_prefix_decides_the_layer(self):
        # The simulated QuickBooks lies inside platform/ yet above it, the
        # database library inside Pavimo60/ yet above the object library, and
        # the catalogue of record types inside the engine's folder yet below
        # the session, which may read it while it may read nothing of the engine.
        root = self.tree({
            "Pavimo60/records/Record.h": "",
            "Pavimo60/catalogue/RecordTypeCatalogue.h": "",
            "Pavimo60/catalogue/RecordTypeCatalogue.cpp":
                '#include "Pavimo60/catalogue/RecordTypeCatalogue.h"\n#include "Pavimo60/records/Record.h"\n',
            "Pavimo60/session/VersionGates.cpp": '#include "Pavimo60/catalogue/RecordTypeCatalogue.h"\n',
            "qbxml_templates/QbxmlTemplates.h": "",
            "qbsim/Layout.cpp": '#include "qbxml_templates/QbxmlTemplates.h"\n',
            "platform/xml/Xml.cpp": '#include "qbsim/QbSim.h"\n',
            "qbsim/QbSim.h": "",
            "Pavimo60/RegisterClasses.cpp": '#include "PavimoDB60/PvDatabase.h"\n',
            "PavimoDB60/PvDatabase.h": "",
        })
        status, out = self.run_check(root)
        self.assertEqual(status, 1)
        lines = [l for l in out.splitlines() if "back edge:" in l]
        self.assertEqual(len(lines), 3, out)
        self.assertTrue(lines[0].startswith("Pavimo60/RegisterClasses.cpp:1:"), out)
        self.assertTrue(lines[1].startswith("Pavimo60/catalogue/RecordTypeCatalogue.cpp:2: back edge: includes "
                                            "Pavimo60/records/Record.h (layer pavimo60-records above "
                                            "pavimo60-catalogue)"), out)
        self.assertTrue(lines[2].startswith("platform/xml/Xml.cpp:1:"), out)


if __name__ == "__main__":
    unittest.main()
