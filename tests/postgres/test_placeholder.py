def test_connects(db):
    cur = db.cursor()
    cur.execute("select ds_getfield('a,b', ',', 2)")
    assert cur.fetchone()[0] == "b"
