"""What a fight's kit module writes and reads back alike: its labelled packs,
numbered on from one index, and its arena's set file."""
import gamefiles
import textures


def write_packs_and_set(system, packs, index_base, set_file, records):
    """Writes each pack of `packs` (name: picture count) as labelled
    pictures, their global indexes running on from `index_base`, and the set
    file `set_file` placing `records`."""
    index = index_base
    for name, count in packs.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / set_file).write_bytes(gamefiles.set_file(records))


def check_packs_and_set(system, packs, set_file, problems):
    """Reads the packs back (with the kit's checker) and finds the set file."""
    import check as kit_check
    kit_check.check_named_packs(system, packs, problems)
    if not (system / set_file).exists():
        problems.append("%s: missing" % set_file)
