-- The SQL functions of the tallow11 extension, version 1.0. Each takes the arguments of
-- its export in the export's order, over bytea (byte rules) and over text (character rules
-- in a UTF-8 database). Record strings are bytea; templates text or bytea. Every function
-- is IMMUTABLE, STRICT (NULL in, NULL out) and PARALLEL SAFE.
\echo Use "CREATE EXTENSION tallow11" to load this file. \quit

-- Delimited fields.
CREATE FUNCTION ds_getfield(source text, delimiter text, field_no int4) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ds_getfield_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_getfield(source bytea, delimiter bytea, field_no int4) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ds_getfield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_putfield(source text, delimiter text, field_no int4, new_value text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ds_putfield_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_putfield(source bytea, delimiter bytea, field_no int4, new_value bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ds_putfield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_insertfield(source text, delimiter text, field_no int4, new_value text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ds_insertfield_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_insertfield(source bytea, delimiter bytea, field_no int4, new_value bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ds_insertfield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_removefield(source text, delimiter text, field_no int4) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ds_removefield_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_removefield(source bytea, delimiter bytea, field_no int4) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ds_removefield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_countfields(source text, delimiter text) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_countfields' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_countfields(source bytea, delimiter bytea) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_countfields' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_countdlms(source text, delimiter text) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_countdlms' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_countdlms(source bytea, delimiter bytea) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_countdlms' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_replacedlms(source text, old_delimiter text, new_delimiter text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ds_replacedlms_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_replacedlms(source bytea, old_delimiter bytea, new_delimiter bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ds_replacedlms' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_finddlm(source text, delimiter text, occurrence_no int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_finddlm_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_finddlm(source bytea, delimiter bytea, occurrence_no int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_finddlm' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_findfield(source text, delimiter text, start_field int4, search_text text, mode int4)
  RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_findfield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_findfield(source bytea, delimiter bytea, start_field int4, search_text bytea, mode int4)
  RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_findfield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_tellfield(source text, delimiter text, "position" int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_tellfield_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_tellfield(source bytea, delimiter bytea, "position" int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ds_tellfield' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ds_fields(source text, delimiter text, OUT n int4, OUT field text) RETURNS SETOF record
  AS 'MODULE_PATHNAME', 'tallow_ds_fields_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 8;
CREATE FUNCTION ds_fields(source bytea, delimiter bytea, OUT n int4, OUT field bytea) RETURNS SETOF record
  AS 'MODULE_PATHNAME', 'tallow_ds_fields' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 8;

-- String utilities.
CREATE FUNCTION us_trim(s text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_trim_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_trim(s bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_trim' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_proper(s text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_proper_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_proper(s bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_proper' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_reverse(s text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_reverse_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_reverse(s bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_reverse' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_ljustify(s text, width int4, fill text DEFAULT ' ') RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_ljustify_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_ljustify(s bytea, width int4, fill bytea DEFAULT ' ') RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_ljustify' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_rjustify(s text, width int4, fill text DEFAULT ' ') RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_rjustify_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_rjustify(s bytea, width int4, fill bytea DEFAULT ' ') RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_rjustify' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_cjustify(s text, width int4, fill text DEFAULT ' ') RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_cjustify_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_cjustify(s bytea, width int4, fill bytea DEFAULT ' ') RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_cjustify' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_stripout(s text, set text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_stripout_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_stripout(s bytea, set bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_stripout' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_leaveonly(s text, set text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_leaveonly_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_leaveonly(s bytea, set bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_leaveonly' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_translate(s text, from_set text, to_set text) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_us_translate_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION us_translate(s bytea, from_set bytea, to_set bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_us_translate' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Record strings: template queries.
CREATE FUNCTION ss_itemcount(template text) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_itemcount' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_itemcount(template bytea) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_itemcount' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_piececount(template text) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_piececount' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_piececount(template bytea) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_piececount' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_pieceitemno(template text, piece_no int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_pieceitemno' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_pieceitemno(template bytea, piece_no int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_pieceitemno' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_piecesize(template text, piece_no int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_piecesize' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_piecesize(template bytea, piece_no int4) RETURNS int4
  AS 'MODULE_PATHNAME', 'tallow_ss_piecesize' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_itemtype(template text, item_no int4) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ss_itemtype' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_itemtype(template bytea, item_no int4) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ss_itemtype' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Record strings: one item, and a whole record as a jsonb array.
CREATE FUNCTION ss_fetchitem(record bytea, template text, item_no int4) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ss_fetchitem' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_fetchitem(record bytea, template bytea, item_no int4) RETURNS text
  AS 'MODULE_PATHNAME', 'tallow_ss_fetchitem' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template text, item_no int4, value int4) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_int4' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template bytea, item_no int4, value int4) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_int4' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template text, item_no int4, value int8) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_int8' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template bytea, item_no int4, value int8) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_int8' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template text, item_no int4, value float8) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_float8' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template bytea, item_no int4, value float8) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_float8' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template text, item_no int4, value numeric) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_numeric' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template bytea, item_no int4, value numeric) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_numeric' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template text, item_no int4, value text) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template bytea, item_no int4, value text) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_text' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template text, item_no int4, value bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_bytea' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_storeitem(record bytea, template bytea, item_no int4, value bytea) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_storeitem_bytea' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_unpack(record bytea, template text) RETURNS jsonb
  AS 'MODULE_PATHNAME', 'tallow_ss_unpack' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_unpack(record bytea, template bytea) RETURNS jsonb
  AS 'MODULE_PATHNAME', 'tallow_ss_unpack' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_pack(template text, "values" jsonb) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_pack' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_pack(template bytea, "values" jsonb) RETURNS bytea
  AS 'MODULE_PATHNAME', 'tallow_ss_pack' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION ss_items(record bytea, template text, OUT item int4, OUT type text, OUT value text)
  RETURNS SETOF record
  AS 'MODULE_PATHNAME', 'tallow_ss_items' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 8;
CREATE FUNCTION ss_items(record bytea, template bytea, OUT item int4, OUT type text, OUT value text)
  RETURNS SETOF record
  AS 'MODULE_PATHNAME', 'tallow_ss_items' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 8;
